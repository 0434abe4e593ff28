#pragma once
// Where the saved pictures of an upload run go: the FTP endpoint and the
// public web address under which the uploaded files are reachable.
#include <QString>

class QSettings;

namespace kuvo {

struct UploadSettings {
  QString ftpServer = QStringLiteral("ftp://"); // host, host:port or ftp:// ftps:// sftp:// URL
  QString ftpUser;
  QString ftpPassword; // never stored
  QString ftpRootFolder;
  QString webUrlPrefix = QStringLiteral("http://");

  // "ftp://" and an empty text mean that no server has been set.
  bool serverSet() const;
  // A user name without a password: the window asks for it once per session.
  bool needsPassword() const { return !ftpUser.isEmpty() && ftpPassword.isEmpty(); }
};

// Takes a user name and password typed into the server address
// ("ftp://user:pass@host") out of it: the user goes to ftpUser and the
// password to ftpPassword unless those are already filled, and the address
// keeps only scheme, host, port and path. Returns true when it changed.
bool moveServerCredentials(UploadSettings &settings);

// The server text taken apart. Accepted forms: "host" (FTP, port 21),
// "host:port", "[v6addr]:port", and URLs "ftp://", "ftps://" (FTP secured
// with TLS: explicit "AUTH TLS" on port 21 or any other port, implicit TLS on
// port 990), "sftp://" (port 22) with optional user, port and path.
struct FtpEndpoint {
  bool valid = false;
  QString scheme; // ftp, ftps or sftp
  QString host;   // without brackets
  int port = 0;
  QString path; // folder from the URL, without leading and trailing "/"
  QString user; // from the URL, if any
  QString password;

  // The transfer URL's start, scheme://host:port/ with brackets around an
  // IPv6 address; explicit FTPS travels as ftp:// with TLS required.
  QString baseUrl() const;
  bool explicitTls() const { return scheme == QLatin1String("ftps") && port != 990; }
};

FtpEndpoint parseFtpServer(const QString &server);

// The settings-store keys of the network parameters. The password is kept
// in memory only.
inline const QString UploadServerKey = QStringLiteral("sFtpServer");
inline const QString UploadUserKey = QStringLiteral("sFtpUser");
inline const QString UploadRootKey = QStringLiteral("sFtpRoot");
inline const QString UploadWebPrefixKey = QStringLiteral("sWebUrl");

// Reads and writes the four stored fields in the store's current group.
// Credentials inside a server address are never stored: saving leaves them
// out, and loading moves an address stored that way by an older version into
// memory and rewrites the stored address without them.
void loadUploadSettings(QSettings &store, UploadSettings &settings);
void saveUploadSettings(QSettings &store, const UploadSettings &settings);

// The texts of the upload switch.
inline const QString UploadWarningTitle = QStringLiteral("敬告");
inline const QString UploadWarningText = QStringLiteral(
    "严禁上传淫秽、暴力、反动等国家禁止或有违道德图片！\r\n\r\n请自觉遵守法律法规和道德规范，共创良好网络环境。");
inline const QString UploadSwitchHint = QStringLiteral("【提示】图片将被上传到互联网,请确保网络连接正常。");

} // namespace kuvo
