#pragma once

#include <stdexcept>
#include <string>

namespace qx
{

// A document that is not well-formed: the parser's message with the place it stopped.
class XmlError : public std::runtime_error
{
public:
    XmlError(const std::string& message, std::string file = {}, long line = 0, long column = 0)
        : std::runtime_error(message), m_file(std::move(file)), m_line(line), m_column(column)
    {
    }
    const std::string& file() const { return m_file; }
    long line() const { return m_line; }
    long column() const { return m_column; }

private:
    std::string m_file;
    long m_line;
    long m_column;
};

// A file that could not be read or written, with the system's own message.
class FileError : public std::runtime_error
{
public:
    explicit FileError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace qx
