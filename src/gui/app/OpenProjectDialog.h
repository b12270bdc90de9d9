#pragma once

#include "gui/common/Retranslating.h"

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace qx::gui
{

class TitleBand;
class FlatButton;
struct Texts;
struct ProgramPaths;
struct OpenProject;

// Lists the existing projects and returns the one the user picks.
class OpenProjectDialog : public Retranslating<QDialog>
{
    Q_OBJECT
public:
    OpenProjectDialog(const Texts& texts, const ProgramPaths& folders, const OpenProject& project,
                      QWidget* parent = nullptr);
    // Shows the dialog; the chosen project's name (empty when no project exists), nothing when
    // the user cancelled.
    std::optional<std::string> run();
    void retranslate() override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    // A click or the cursor keys on an entry make it the choice; Enter and a double click also
    // open it, as OK does.
    void choose(QListWidgetItem* item);
    void chooseAndOpen(QListWidgetItem* item);

private:
    // Fills the list and preselects the active project (else the first one).
    void listProjectsAndPreselect();

    const Texts& m_texts;
    const ProgramPaths& m_folders;
    const OpenProject& m_project;
    QString m_chosen; // the chosen project's name; empty when no project exists
    TitleBand* m_title;
    QLabel* m_label;
    QListWidget* m_list;
    FlatButton* m_ok;
    FlatButton* m_cancel;
};

} // namespace qx::gui
