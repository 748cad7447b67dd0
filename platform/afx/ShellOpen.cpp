#include "platform/afx/ShellOpen.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QUrl>

#include <system_error>

namespace {

QUrl UrlOf(const std::filesystem::path& file) {
    // The name's own bytes, percent-encoded: a name that is not UTF-8 (an earlier build's 1252)
    // still names the file, where a text read from it would name another.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(file, error);
    if (error) {
        absolute = file;
    }
    const QByteArray bytes(absolute.c_str(), qsizetype(absolute.native().size()));
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

} // namespace

std::string FileUrl(const std::filesystem::path& file) {
    return UrlOf(file).toEncoded().toStdString();
}

bool ShellOpenFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return false; // the opener would start and show nothing, or an error of its own
    }
    return QDesktopServices::openUrl(UrlOf(file));
}
