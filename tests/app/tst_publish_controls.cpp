// The window's publishing controls: the upload switch, the network
// parameters and their store, the password asked once per session against a
// real FTP server on 127.0.0.1, and the PDF settings button and menu entry.
#include "../publish/ftp_test_server.h"
#include "app/main_window.h"
#include "app/run_controls.h"
#include "app_test_main.h"
#include "platform/settings_store.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>
#include <functional>

using namespace kuvo;

namespace {

// While alive, answers every modal window with handle(title, window) and
// records the titles in order.
class ModalAnswerer {
public:
  explicit ModalAnswerer(std::function<void(const QString &, QWidget *)> handle) : handle_(std::move(handle)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget *w = QApplication::activeModalWidget();
      if (!w || w == last_)
        return;
      last_ = w;
      titles << w->windowTitle();
      handle_(w->windowTitle(), w);
    });
    timer_.start(20);
  }
  QStringList titles;

private:
  std::function<void(const QString &, QWidget *)> handle_;
  QTimer timer_;
  QPointer<QWidget> last_;
};

QString storedOption(const QString &key) {
  QSettings store(settingsFilePath(), QSettings::IniFormat);
  store.beginGroup(QStringLiteral("Options"));
  return store.value(key).toString();
}

} // namespace

class TestPublishControls : public QObject {
  Q_OBJECT
private slots:
  void uploadSwitchAndStoredParameters();
  void passwordAskedOncePerSession();
  void pdfButtonAndMenu();

private:
  QTemporaryDir work_;
};

void TestPublishControls::uploadSwitchAndStoredParameters() {
  QFile::remove(settingsFilePath());
  MainWindow w;
  auto *chkFtp = w.findChild<QCheckBox *>(QStringLiteral("chkFtp"));
  QVERIFY(chkFtp);
  ModalAnswerer answer([](const QString &title, QWidget *d) {
    if (title == QStringLiteral("网络参数设置")) {
      // A password typed into the address must not reach the store.
      d->findChild<QLineEdit *>(QStringLiteral("txtFtpServer"))
          ->setText(QStringLiteral("ftp://kuvo:s3cret@127.0.0.1:2121/up"));
      d->findChild<QLineEdit *>(QStringLiteral("txtFtpRoot"))->setText(QStringLiteral("pics"));
      d->findChild<QLineEdit *>(QStringLiteral("txtWebUrl"))->setText(QStringLiteral("http://pics.example.org"));
      d->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    } else {
      static_cast<QDialog *>(d)->accept();
    }
  });
  // No server yet: the warning, then the network parameters.
  chkFtp->click();
  QCOMPARE(answer.titles, (QStringList{UploadWarningTitle, QStringLiteral("网络参数设置")}));
  QVERIFY(chkFtp->isChecked());
  QCOMPARE(w.statusText(), UploadSwitchHint);
  QCOMPARE(storedOption(UploadServerKey), QStringLiteral("ftp://127.0.0.1:2121/up"));
  QCOMPARE(storedOption(UploadUserKey), QStringLiteral("kuvo"));
  QCOMPARE(storedOption(UploadRootKey), QStringLiteral("pics"));
  QCOMPARE(storedOption(UploadWebPrefixKey), QStringLiteral("http://pics.example.org"));
  QFile raw(settingsFilePath());
  QVERIFY(raw.open(QIODevice::ReadOnly));
  QVERIFY(!raw.readAll().contains("s3cret"));
  QCOMPARE(w.runControls()->uploadSettings().ftpPassword, QStringLiteral("s3cret"));

  // With a server set, ticking again shows the warning only and stays on.
  chkFtp->click();
  QVERIFY(!chkFtp->isChecked());
  chkFtp->click();
  QCOMPARE(answer.titles.size(), 3);
  QCOMPARE(answer.titles.last(), UploadWarningTitle);
  QVERIFY(chkFtp->isChecked());
}

void TestPublishControls::passwordAskedOncePerSession() {
  FtpTestServer server;
  QVERIFY(server.running());
  QFile::remove(settingsFilePath());
  saveSetting(UploadServerKey, QStringLiteral("ftp://") + server.address());
  saveSetting(UploadUserKey, QStringLiteral("kuvo"));
  saveSetting(UploadRootKey, QStringLiteral("pics"));
  saveSetting(UploadWebPrefixKey, QStringLiteral("http://pics.example.org"));
  saveSetting(QStringLiteral("bAutoODir"), QStringLiteral("0"));
  saveSetting(QStringLiteral("bAutoURL"), QStringLiteral("0"));
  MainWindow w;
  QImage picture(320, 240, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  const QString source = work_.filePath(QStringLiteral("green.jpg"));
  QVERIFY(picture.save(source, "JPEG"));
  w.appendPicture(source);
  w.setOutputFolder(work_.filePath(QStringLiteral("out")));

  int passwordBoxes = 0;
  ModalAnswerer answer([&](const QString &, QWidget *d) {
    if (auto *input = qobject_cast<QInputDialog *>(d)) {
      ++passwordBoxes;
      QCOMPARE(input->textEchoMode(), QLineEdit::Password);
      input->setTextValue(QStringLiteral("secret"));
      input->accept();
    } else if (auto *box = qobject_cast<QMessageBox *>(d)) {
      // The warning, and "minimise?" answered no.
      box->button(box->buttons().contains(box->button(QMessageBox::No)) ? QMessageBox::No : QMessageBox::Ok)->click();
    } else {
      static_cast<QDialog *>(d)->reject();
    }
  });
  w.findChild<QCheckBox *>(QStringLiteral("chkFtp"))->click();
  QSignalSpy finished(&w, &MainWindow::runFinished);
  for (int run = 1; run <= 2; ++run) {
    if (run == 2)
      QTest::qWait(1100); // remote names carry the second: a new one for the second run
    w.findChild<QPushButton *>(QStringLiteral("cmdDone"))->click();
    QVERIFY(finished.wait(60000));
    QCOMPARE(passwordBoxes, 1);
    QCOMPARE(w.statusText(), QStringLiteral("【提示】处理完毕！图片已保存到输出文件夹并上传到网络。"));
    QCOMPARE(QDir(server.root() + QStringLiteral("/pics")).entryList(QDir::Files).size(), run);
  }
}

void TestPublishControls::pdfButtonAndMenu() {
  QFile::remove(settingsFilePath());
  MainWindow w;
  auto *chkPDF = w.findChild<QCheckBox *>(QStringLiteral("chkPDF"));
  auto *cmdPDFSet = w.findChild<QPushButton *>(QStringLiteral("cmdPDFSet"));
  auto *mPDFSet = w.findChild<QAction *>(QStringLiteral("mPDFSet"));
  QVERIFY(chkPDF && cmdPDFSet && mPDFSet);
  QCOMPARE(cmdPDFSet->text(), QStringLiteral("PDF设置"));
  QCOMPARE(mPDFSet->text(), QStringLiteral("PDF参数设置..."));
  QVERIFY(!cmdPDFSet->isEnabled());
  QString title = QStringLiteral("春游");
  ModalAnswerer answer([&](const QString &, QWidget *d) {
    d->findChild<QLineEdit *>(QStringLiteral("txtPDF1"))->setText(title);
    d->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
  });
  chkPDF->click();
  QVERIFY(cmdPDFSet->isEnabled());
  QVERIFY(answer.titles.isEmpty());
  cmdPDFSet->click();
  QCOMPARE(w.jobSettings().pdfTitle, QStringLiteral("春游"));
  title = QStringLiteral("秋游");
  mPDFSet->trigger();
  QCOMPARE(answer.titles, (QStringList{QStringLiteral("PDF参数设置"), QStringLiteral("PDF参数设置")}));
  QCOMPARE(w.jobSettings().pdfTitle, QStringLiteral("秋游"));
  chkPDF->click();
  QVERIFY(!cmdPDFSet->isEnabled());
}

KUVO_APP_TEST_MAIN(TestPublishControls)
#include "tst_publish_controls.moc"
