// The network-parameter window: fields, validation, the background test.
#include "ftp_test_server.h"
#include "publish/ftp_settings_dialog.h"
#include "publish/ftp_upload.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

using namespace kuvo;

namespace {

// Closes the next message box that opens and remembers its text.
void answerNextMessageBox(QString *text) {
  QTimer::singleShot(50, [text] {
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
      *text = box->text();
      box->accept();
    } else {
      answerNextMessageBox(text);
    }
  });
}

} // namespace

class TestFtpSettingsDialog : public QObject {
  Q_OBJECT
private slots:
  void fieldsRoundTrip();
  void unusableServerKeepsDialogOpen();
  void connectionTestRunsInBackground_data();
  void connectionTestRunsInBackground();
  void storeKeepsNoPassword();
};

void TestFtpSettingsDialog::fieldsRoundTrip() {
  UploadSettings start;
  FtpSettingsDialog dialog(start);
  QCOMPARE(dialog.serverEdit()->text(), QStringLiteral("ftp://"));
  QCOMPARE(dialog.webPrefixEdit()->text(), QStringLiteral("http://"));
  QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
  dialog.serverEdit()->setText(QStringLiteral(" ftp.example.org:2121 "));
  dialog.userEdit()->setText(QStringLiteral("me"));
  dialog.passwordEdit()->setText(QStringLiteral("pw"));
  dialog.rootEdit()->setText(QStringLiteral("www/pics"));
  dialog.webPrefixEdit()->setText(QStringLiteral("http://example.org/pics"));
  dialog.accept();
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  const UploadSettings s = dialog.settings();
  QCOMPARE(s.ftpServer, QStringLiteral("ftp.example.org:2121"));
  QCOMPARE(s.ftpUser, QStringLiteral("me"));
  QCOMPARE(s.ftpPassword, QStringLiteral("pw"));
  QCOMPARE(s.ftpRootFolder, QStringLiteral("www/pics"));
  QCOMPARE(s.webUrlPrefix, QStringLiteral("http://example.org/pics"));
  QVERIFY(s.serverSet());
}

void TestFtpSettingsDialog::unusableServerKeepsDialogOpen() {
  FtpSettingsDialog dialog(UploadSettings{});
  dialog.serverEdit()->setText(QStringLiteral("http://example.org"));
  QString shown;
  answerNextMessageBox(&shown);
  dialog.accept();
  QVERIFY(shown.contains(QStringLiteral("服务器地址无法识别")));
  QCOMPARE(dialog.result(), int(QDialog::Rejected)); // still open, not accepted

  // "Not set" may be confirmed: the start check asks again later.
  dialog.serverEdit()->setText(QStringLiteral("ftp://"));
  dialog.accept();
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestFtpSettingsDialog::connectionTestRunsInBackground_data() {
  QTest::addColumn<QString>("password");
  QTest::addColumn<int>("code");
  QTest::newRow("right password") << "secret" << int(UploadOk);
  QTest::newRow("wrong password") << "nope" << int(UploadNoConnection);
}

void TestFtpSettingsDialog::connectionTestRunsInBackground() {
  QFETCH(QString, password);
  FtpTestServer server;
  QVERIFY(server.running());
  UploadSettings s;
  s.ftpServer = server.address();
  s.ftpUser = QStringLiteral("kuvo");
  s.ftpPassword = password;
  FtpSettingsDialog dialog(s);
  QSignalSpy tested(&dialog, &FtpSettingsDialog::connectionTested);
  dialog.testButton()->click();
  // The click returns at once; the result arrives through the event loop.
  QVERIFY(!dialog.testButton()->isEnabled());
  QVERIFY(tested.wait(20000));
  QTEST(tested.at(0).at(0).toInt(), "code");
  QVERIFY(dialog.testButton()->isEnabled());
  QVERIFY(!dialog.testResultLabel()->text().isEmpty());
}

void TestFtpSettingsDialog::storeKeepsNoPassword() {
  QTemporaryDir dir;
  QSettings store(dir.filePath(QStringLiteral("kuvo.ini")), QSettings::IniFormat);
  store.beginGroup(QStringLiteral("Options"));
  UploadSettings s;
  s.ftpServer = QStringLiteral("sftp://h.example.org");
  s.ftpUser = QStringLiteral("u");
  s.ftpPassword = QStringLiteral("top-secret");
  s.ftpRootFolder = QStringLiteral("r");
  s.webUrlPrefix = QStringLiteral("https://h.example.org");
  saveUploadSettings(store, s);
  store.sync();
  QVERIFY(!store.allKeys().join(QLatin1Char(' ')).contains(QStringLiteral("assword")));
  QFile raw(dir.filePath(QStringLiteral("kuvo.ini")));
  QVERIFY(raw.open(QIODevice::ReadOnly));
  QVERIFY(!raw.readAll().contains("top-secret"));
  UploadSettings back;
  loadUploadSettings(store, back);
  QCOMPARE(back.ftpServer, s.ftpServer);
  QCOMPARE(back.ftpUser, s.ftpUser);
  QCOMPARE(back.ftpRootFolder, s.ftpRootFolder);
  QCOMPARE(back.webUrlPrefix, s.webUrlPrefix);
  QVERIFY(back.ftpPassword.isEmpty());

  // A password inside the address is never stored; one stored that way by
  // an older version moves into memory and out of the file when read.
  s.ftpServer = QStringLiteral("ftp://u2:in-url@h.example.org:2121/up");
  s.ftpUser.clear();
  s.ftpPassword.clear();
  saveUploadSettings(store, s);
  QCOMPARE(store.value(UploadServerKey).toString(), QStringLiteral("ftp://h.example.org:2121/up"));
  QCOMPARE(store.value(UploadUserKey).toString(), QStringLiteral("u2"));
  store.setValue(UploadServerKey, QStringLiteral("ftp://u3:legacy@h.example.org"));
  store.setValue(UploadUserKey, QString());
  UploadSettings old;
  loadUploadSettings(store, old);
  QCOMPARE(old.ftpServer, QStringLiteral("ftp://h.example.org"));
  QCOMPARE(old.ftpUser, QStringLiteral("u3"));
  QCOMPARE(old.ftpPassword, QStringLiteral("legacy"));
  store.sync();
  QFile again(dir.filePath(QStringLiteral("kuvo.ini")));
  QVERIFY(again.open(QIODevice::ReadOnly));
  const QByteArray file = again.readAll();
  QVERIFY(!file.contains("in-url") && !file.contains("legacy"));
}

QTEST_MAIN(TestFtpSettingsDialog)
#include "tst_ftp_settings_dialog.moc"
