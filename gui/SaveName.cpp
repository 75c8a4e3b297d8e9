#include "gui/SaveName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace gui {

QString withExtension(const QString& path, const QString& extension) {
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + extension : path;
}

bool mayWriteTo(QWidget* parent, const QString& title, const QString& chosen, const QString& path) {
    // The dialog asked about replacing the name it was given; a file under
    // the name with the extension added is asked about here.
    if (path == chosen || !QFileInfo::exists(path)) return true;
    const QString question = QCoreApplication::translate("gui::SaveName", "%1 already exists. Replace it?")
                                 .arg(QDir::toNativeSeparators(path));
    return QMessageBox::question(parent, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

}  // namespace gui
