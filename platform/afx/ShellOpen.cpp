#include "platform/afx/ShellOpen.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

bool ShellOpenFile(const std::filesystem::path& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}
