#include "gui/common/Prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace qx::gui
{

namespace
{
QString boxTitle()
{
    return QStringLiteral("QX40917");
}
} // namespace

void QtPrompt::error(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, boxTitle(), text, QMessageBox::Ok);
}

void QtPrompt::warning(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, boxTitle(), text, QMessageBox::Ok);
}

bool QtPrompt::question(QWidget* parent, const QString& text)
{
    return QMessageBox::question(parent, boxTitle(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

QString QtPrompt::openFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString QtPrompt::saveFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    // The callers ask their own overwrite question.
    return QFileDialog::getSaveFileName(parent, caption, folder, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

} // namespace qx::gui
