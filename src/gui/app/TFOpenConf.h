#pragma once

#include "gui/common/Retranslating.h"

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QListWidget;

namespace qx::gui
{

class Prompt;
class TitleBand;
class ButtonBand;
class FlatButton;
struct Texts;
struct ProgramPaths;
struct OpenProject;

// Lists the existing projects and returns the one the user picks.
class TFOpenConf : public Retranslating<QDialog>
{
    Q_OBJECT
public:
    TFOpenConf(const Texts& texts, const ProgramPaths& folders, const OpenProject& project, Prompt& prompt,
               QWidget* parent = nullptr);
    // Shows the dialog; the chosen project's name (empty when no project exists), nothing when
    // the user cancelled.
    std::optional<std::string> run();
    void Set_Lang() override;
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const Texts& m_texts;
    const ProgramPaths& m_folders;
    const OpenProject& m_project;
    QString Name_Conf; // the chosen project's name; empty when no project exists
    TitleBand* m_title;
    QLabel* m_label;
    QListWidget* m_list;
    ButtonBand* m_band;
    FlatButton* m_ok;
    FlatButton* m_cancel;
};

} // namespace qx::gui
