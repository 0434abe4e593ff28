// kuvo-batch with --upload, --pdf and Word documents as inputs. The program
// is copied into a temporary folder so that its scratch files (Word
// pictures, picUpload.dat) stay out of the build tree.
#include "batch_process.h"
#include "docx_builder.h"
#include "ftp_test_server.h"

#include <QtTest>

namespace {

using Result = BatchResult;

QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestBatchPublish : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void usageErrors_data();
  void usageErrors();
  void uploadPdfAndWordInput();
  void wordDocumentsKeepApart();
  void failedUploadsAreCounted();

private:
  Result run(const QStringList &args);
  QTemporaryDir dir_;
  QString program_;
};

void TestBatchPublish::initTestCase() {
  const QString built = QStringLiteral(KUVO_BIN_DIR "/kuvo-batch");
  QVERIFY2(QFileInfo::exists(built), "build the kuvo-batch target first");
  program_ = dir_.filePath(QStringLiteral("bin/kuvo-batch"));
  QDir().mkpath(dir_.filePath(QStringLiteral("bin")));
  QVERIFY(QFile::copy(built, program_));
  QImage image(800, 600, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QVERIFY(image.save(dir_.filePath(QStringLiteral("photo.jpg")), "JPEG"));
  QFile pw(dir_.filePath(QStringLiteral("password.txt")));
  QVERIFY(pw.open(QIODevice::WriteOnly));
  pw.write("secret\n");
}

Result TestBatchPublish::run(const QStringList &args) {
  BatchCall call;
  call.program = program_;
  return runBatchProcess(args, call);
}

void TestBatchPublish::usageErrors_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("message");
  QTest::newRow("bad server") << QStringList{QStringLiteral("--upload"), QStringLiteral("http://x.org"),
                                             QStringLiteral("a.jpg")}
                              << "--upload 需要服务器地址";
  QTest::newRow("unset server") << QStringList{QStringLiteral("--upload"), QStringLiteral("ftp://"),
                                               QStringLiteral("a.jpg")}
                                << "--upload 需要服务器地址";
  QTest::newRow("missing password file") << QStringList{QStringLiteral("--ftp-password-file"),
                                                        QStringLiteral("/no/such/file"), QStringLiteral("a.jpg")}
                                         << "无法读取密码文件";
  QTest::newRow("password in the server address")
      << QStringList{QStringLiteral("--upload"), QStringLiteral("ftp://kuvo:secret@127.0.0.1"), QStringLiteral("a.jpg")}
      << "密码不能写在 --upload 的地址里";
  QTest::newRow("web prefix without host")
      << QStringList{QStringLiteral("--upload"), QStringLiteral("127.0.0.1"), dir_.filePath(QStringLiteral("photo.jpg"))}
      << "图片网址前缀还没设置或设置错误！请用 --web-prefix";
  QTest::newRow("password on the command line")
      << QStringList{QStringLiteral("--ftp-password"), QStringLiteral("secret"), QStringLiteral("a.jpg")}
      << "--ftp-password-file";
}

void TestBatchPublish::usageErrors() {
  QFETCH(QStringList, args);
  QFETCH(QString, message);
  const Result r = run(args);
  QCOMPARE(r.exitCode, 2);
  QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

void TestBatchPublish::uploadPdfAndWordInput() {
  FtpTestServer server;
  QVERIFY(server.running());
  const QString docx = dir_.filePath(QStringLiteral("report.docx"));
  QVERIFY(writeDocx(docx,
                    inlinePicture(QStringLiteral("rId1")) + floatingPicture(QStringLiteral("rId2")) +
                        inlinePicture(QStringLiteral("rId2")),
                    {{QStringLiteral("image1.png"), png(Qt::red, {300, 200})},
                     {QStringLiteral("image2.png"), png(Qt::blue, {200, 300})}}));
  const QString out = dir_.filePath(QStringLiteral("out"));
  const Result r = run({QStringLiteral("-o"),
                        out,
                        QStringLiteral("--width"),
                        QStringLiteral("200"),
                        QStringLiteral("--pdf"),
                        QStringLiteral("--pdf-title"),
                        QStringLiteral("报告:图片"),
                        QStringLiteral("--pdf-signature"),
                        QStringLiteral("签名"),
                        QStringLiteral("--pdf-date"),
                        QStringLiteral("2020年02月02日"),
                        QStringLiteral("--upload"),
                        server.address(),
                        QStringLiteral("--ftp-user"),
                        QStringLiteral("kuvo"),
                        QStringLiteral("--ftp-password-file"),
                        dir_.filePath(QStringLiteral("password.txt")),
                        QStringLiteral("--ftp-root"),
                        QStringLiteral("web/img"),
                        QStringLiteral("--web-prefix"),
                        QStringLiteral("https://img.example.org"),
                        dir_.filePath(QStringLiteral("photo.jpg")),
                        docx});
  QVERIFY2(r.exitCode == 0, qPrintable(r.err));
  // photo + the two inline pictures of the document.
  const QStringList remote = QDir(server.root() + QStringLiteral("/web/img")).entryList(QDir::Files | QDir::Hidden);
  QCOMPARE(remote.size(), 3);
  const QString page = QString::fromUtf8(readAll(out + QStringLiteral("/PicURL.htm")));
  QCOMPARE(page.count(QStringLiteral("<img src=https://img.example.org/")), 3);
  for (const QString &name : remote)
    QVERIFY2(page.contains(QStringLiteral("https://img.example.org/") + name), qPrintable(name));
  // The history went to the scratch folder beside the program.
  QCOMPARE(readAll(dir_.filePath(QStringLiteral("bin/user/picUpload.dat"))).count("\r\n"), 3);
  QCOMPARE(QDir(dir_.filePath(QStringLiteral("bin/user"))).entryList({QStringLiteral("*.jpg")}).size(), 2);

  const QString pdf = out + QStringLiteral("/报告_图片.pdf");
  QVERIFY(QFileInfo::exists(pdf));
  QVERIFY2(r.err.contains(QStringLiteral("PDF文件已保存为")), qPrintable(r.err));
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {pdf});
  QVERIFY(info.waitForFinished(30000));
  QVERIFY(
      QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+5\\n"))));
}

void TestBatchPublish::wordDocumentsKeepApart() {
  // Two documents read in the same second: each keeps its own picture, by
  // its own bytes, and 原格式 still makes a real JPEG of the PNG inside.
  const QString a = dir_.filePath(QStringLiteral("a.docx")), b = dir_.filePath(QStringLiteral("b.docx"));
  QVERIFY(writeDocx(a, inlinePicture(QStringLiteral("rId1")), {{QStringLiteral("image1.png"), png(Qt::red, {64, 48})}}));
  QVERIFY(writeDocx(b, inlinePicture(QStringLiteral("rId1")) + inlinePicture(QStringLiteral("rIdLink")),
                    {{QStringLiteral("image1.png"), png(Qt::blue, {64, 48})}}));
  const QString out = dir_.filePath(QStringLiteral("apart"));
  const Result r = run({QStringLiteral("-o"), out, QStringLiteral("--format"), QStringLiteral("original"),
                        QStringLiteral("--size"), QStringLiteral("original"), a, b});
  QVERIFY2(r.exitCode == 0, qPrintable(r.err));
  QVERIFY2(r.err.contains(QStringLiteral("b.docx：有1张链接的图片没有导入。")), qPrintable(r.err));
  const QFileInfoList outputs = QDir(out).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
  QCOMPARE(outputs.size(), 2);
  QSet<QRgb> colours;
  for (const QFileInfo &f : outputs) {
    QVERIFY(readAll(f.filePath()).startsWith("\xFF\xD8\xFF"));
    const QImage image(f.filePath());
    colours << (image.pixel(32, 24) & 0xFFC0C0C0);
  }
  QCOMPARE(colours, (QSet<QRgb>{QColor(Qt::red).rgb() & 0xFFC0C0C0, QColor(Qt::blue).rgb() & 0xFFC0C0C0}));
}

void TestBatchPublish::failedUploadsAreCounted() {
  FtpTestServer server(QStringLiteral("kuvo"), QStringLiteral("other"));
  QVERIFY(server.running());
  const QString out = dir_.filePath(QStringLiteral("refused"));
  const Result r = run({QStringLiteral("-o"), out, QStringLiteral("--upload"), server.address(), QStringLiteral("--ftp-user"),
                        QStringLiteral("kuvo"), QStringLiteral("--ftp-password-file"),
                        dir_.filePath(QStringLiteral("password.txt")), QStringLiteral("--web-prefix"),
                        QStringLiteral("http://img.example.org"), dir_.filePath(QStringLiteral("photo.jpg"))});
  QCOMPARE(r.exitCode, 1);
  QVERIFY2(r.err.contains(QStringLiteral("在传输文件时发生错误:(错误代码:2)服务器拒绝登录")), qPrintable(r.err));
  QVERIFY2(r.err.contains(QStringLiteral("上传 0 张，上传失败 1 张。")), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestBatchPublish)
#include "tst_batch_publish.moc"
