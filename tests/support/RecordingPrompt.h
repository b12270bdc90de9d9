#pragma once

#include "gui/common/Prompt.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

namespace qx::gui::test
{

// Records every message, question and file dialog instead of showing it; questions and file
// dialogs (folder choosers too) are answered from queues (No and Cancel when a queue is empty).
class RecordingPrompt : public Prompt
{
public:
    enum class Kind { Error, Warning, Question, OpenFile, SaveFile, ChooseFolder };
    struct Message
    {
        Kind kind;
        QString text;
        QString folder; // file dialogs
        QString filter; // file dialogs
    };

    void error(QWidget*, const QString& text) override { messages.append({Kind::Error, text, {}, {}}); }
    void warning(QWidget*, const QString& text) override { messages.append({Kind::Warning, text, {}, {}}); }
    bool question(QWidget*, const QString& text) override
    {
        messages.append({Kind::Question, text, {}, {}});
        return answers.isEmpty() ? false : answers.dequeue();
    }
    QString openFile(QWidget*, const QString& caption, const QString& folder, const QString& filter) override
    {
        messages.append({Kind::OpenFile, caption, folder, filter});
        return files.isEmpty() ? QString() : files.dequeue();
    }
    QString saveFile(QWidget*, const QString& caption, const QString& folder, const QString& filter) override
    {
        messages.append({Kind::SaveFile, caption, folder, filter});
        return files.isEmpty() ? QString() : files.dequeue();
    }
    QString chooseFolder(QWidget*, const QString& caption, const QString& folder) override
    {
        messages.append({Kind::ChooseFolder, caption, folder, {}});
        return files.isEmpty() ? QString() : files.dequeue();
    }

    // The texts of the messages of one kind, in order.
    QStringList texts(Kind kind) const
    {
        QStringList r;
        for (const auto& m : messages)
            if (m.kind == kind)
                r << m.text;
        return r;
    }
    QStringList errors() const { return texts(Kind::Error); }
    void clear() { messages.clear(); }

    QList<Message> messages;
    QQueue<bool> answers;
    QQueue<QString> files;
};

} // namespace qx::gui::test
