#pragma once

#include "gui/common/Translatable.h"

#include <QDialog>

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

// Lists the existing projects and returns the one the user picks in Name_Conf.
class TFOpenConf : public QDialog, public Translatable
{
    Q_OBJECT
public:
    TFOpenConf(const Texts& texts, const ProgramPaths& folders, const OpenProject& project, Prompt& prompt,
               QWidget* parent = nullptr);
    void Set_Lang() override;
    void FormShow();

    // The chosen project's name; empty when no project exists. Kept between showings.
    QString Name_Conf;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const Texts& m_texts;
    const ProgramPaths& m_folders;
    const OpenProject& m_project;
    TitleBand* m_title;
    QLabel* m_label;
    QListWidget* m_list;
    ButtonBand* m_band;
    FlatButton* m_ok;
    FlatButton* m_cancel;
};

} // namespace qx::gui
