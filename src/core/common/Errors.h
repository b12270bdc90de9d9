#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace qx
{

// The names of the text table's entries (common/TextId.h). The errors carry one; only the code that
// names an entry needs the list of names.
enum class TextId : int;

// A failure the user reads: the text-table entry of its message and the arguments that fill the
// entry's places ("%1" ...). what() is the built-in English message, for logs and for the
// programs' English output; failureMessage (text/ErrorText.h) gives it in the language of a table.
// With a system error (errno), the system's reason is the entry's last argument: the table's
// words for the reasons it has words for (a path too long, no memory, no route), else the
// system's own message.
class Failure : public std::runtime_error
{
public:
    Failure(TextId entry, std::vector<std::string> arguments, int systemError = 0);
    // The entry's text with its places filled by arguments ("%1" ...); a kind of failure whose
    // texts have places of another form fills them its own way.
    virtual std::string fill(const std::string& text, const std::vector<std::string>& arguments) const;
    TextId entry() const { return m_entry; }
    const std::vector<std::string>& arguments() const { return m_arguments; }
    // The errno of the failure, 0 when the system reported none.
    int systemError() const { return m_systemError; }

protected:
    // For a kind that fills its places its own way: the English message as that kind fills it.
    Failure(TextId entry, std::vector<std::string> arguments, const std::string& english, int systemError);

private:
    TextId m_entry;
    std::vector<std::string> m_arguments;
    int m_systemError = 0;
};

// A document that is not well-formed: the parser's message with the place it stopped. The
// parser's own message (libxml2's or pugixml's, in English) is an argument of the entry.
class XmlError : public Failure
{
public:
    XmlError(TextId entry, std::vector<std::string> arguments, std::string file = {}, long line = 0, long column = 0)
        : Failure(entry, std::move(arguments)), m_file(std::move(file)), m_line(line), m_column(column)
    {
    }
    // A message without an entry of its own (the whole text is the entry's one argument).
    explicit XmlError(const std::string& message, std::string file = {}, long line = 0, long column = 0);
    const std::string& file() const { return m_file; }
    long line() const { return m_line; }
    long column() const { return m_column; }

private:
    std::string m_file;
    long m_line;
    long m_column;
};

// A file or folder that could not be read or written, with the system's reason.
class FileError : public Failure
{
public:
    using Failure::Failure;
    // A message without an entry of its own (the whole text is the entry's one argument).
    explicit FileError(const std::string& message);
};

// A file that is there and readable, but is not of the kind the reader reads: an EDS file
// without sections, an empty or binary project file. A folder of such files holds them beside
// the files of the kind; a reader of the folder may pass them over, where a file it cannot read
// is an error.
class WrongKindError : public FileError
{
public:
    using FileError::FileError;
};

} // namespace qx
