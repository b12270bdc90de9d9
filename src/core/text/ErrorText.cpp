#include "text/ErrorText.h"

#include "common/Errors.h"
#include "common/Strings.h"
#include "common/TextId.h"
#include "text/TextTable.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace qx
{

namespace
{

std::string englishMessage(TextId entry, const std::vector<std::string>& arguments)
{
    return fillPlaces(defaultEnglishText(entry), arguments);
}

std::vector<std::string> withReason(std::vector<std::string> arguments, int err)
{
    if (err != 0)
        arguments.push_back(systemReasonEnglish(err));
    return arguments;
}

// The reason's own entry, for the reasons the table has words for.
std::optional<TextId> reasonEntry(int err)
{
    switch (err) {
    case ENAMETOOLONG:
        return TextId::ReasonPathTooLong;
    case ENOMEM:
        return TextId::ReasonNoMemory;
    case ENETUNREACH:
    case EHOSTUNREACH:
        return TextId::ReasonNetworkUnreachable;
    default:
        return std::nullopt;
    }
}

} // namespace

// The base is made first, from a copy of the arguments; the members then take them over.
Failure::Failure(TextId entry, std::vector<std::string> arguments, int systemError)
    : std::runtime_error(englishMessage(entry, withReason(arguments, systemError))), m_entry(entry),
      m_arguments(withReason(std::move(arguments), systemError)), m_systemError(systemError)
{
}

XmlError::XmlError(const std::string& message, std::string file, long line, long column)
    : XmlError(TextId::ErrorPlain, {message}, std::move(file), line, column)
{
}

FileError::FileError(const std::string& message) : Failure(TextId::ErrorPlain, {message}) {}

Failure::Failure(TextId entry, std::vector<std::string> arguments, const std::string& english, int systemError)
    : std::runtime_error(english), m_entry(entry), m_arguments(std::move(arguments)), m_systemError(systemError)
{
}

std::string Failure::fill(const std::string& text, const std::vector<std::string>& arguments) const
{
    return fillPlaces(text, arguments);
}

std::string systemReasonEnglish(int err)
{
    if (const auto entry = reasonEntry(err))
        return defaultEnglishText(*entry);
    return std::strerror(err);
}

std::string systemReason(int err, const TextTable& texts)
{
    if (const auto entry = reasonEntry(err))
        return texts.text(*entry);
    return std::strerror(err);
}

std::string failureMessage(const Failure& failure, const TextTable& texts)
{
    std::vector<std::string> arguments = failure.arguments();
    if (failure.systemError() != 0 && !arguments.empty())
        arguments.back() = systemReason(failure.systemError(), texts);
    return failure.fill(texts.text(failure.entry()), arguments);
}

std::string errorMessage(const std::exception& error, const TextTable& texts)
{
    if (const auto* failure = dynamic_cast<const Failure*>(&error))
        return failureMessage(*failure, texts);
    // A size past what a string or vector can hold is a lack of memory too (its what() is the
    // name of a library function).
    if (dynamic_cast<const std::bad_alloc*>(&error) || dynamic_cast<const std::length_error*>(&error))
        return texts.text(TextId::ErrorNotEnoughMemory);
    if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
        const int err =
            fs->code().category() == std::generic_category() || fs->code().category() == std::system_category()
                ? fs->code().value()
                : 0;
        if (err == ENOMEM)
            return texts.text(TextId::ErrorNotEnoughMemory);
        if (err != 0 && !fs->path1().empty())
            return fillPlaces(texts.text(TextId::ErrorCannotOpenFile),
                              {fs->path1().string(), systemReason(err, texts)});
    }
    if (const auto* sys = dynamic_cast<const std::system_error*>(&error)) {
        if (sys->code() == std::errc::not_enough_memory)
            return texts.text(TextId::ErrorNotEnoughMemory);
        if (reasonEntry(sys->code().value()) &&
            (sys->code().category() == std::generic_category() || sys->code().category() == std::system_category()))
            return systemReason(sys->code().value(), texts);
    }
    return error.what();
}

std::string currentErrorMessage(const TextTable& texts)
{
    try {
        throw;
    } catch (const std::exception& e) {
        return errorMessage(e, texts);
    } catch (...) {
        return texts.text(TextId::ErrorUnexpected);
    }
}

bool isNoRouteError(int err)
{
    return err == ENETUNREACH || err == EHOSTUNREACH;
}

std::string noRouteMessage(const std::string& address, const TextTable& texts)
{
    return fillPlaces(texts.text(TextId::ErrorNoRoute), {address});
}

} // namespace qx
