#pragma once

#include <exception>
#include <string>

namespace qx
{

class Failure;
class TextTable;

// The message of a failure with the text of its entry in texts; a system reason among its
// arguments in the table's words where it has words for it.
std::string failureMessage(const Failure& failure, const TextTable& texts);

// What the boundary of a command shows for any error it catches: a Failure in the table's
// language, a lack of memory (std::bad_alloc, ENOMEM) and the system errors the table has words
// for as those words, never the name of an exception; anything else by its what().
std::string errorMessage(const std::exception& error, const TextTable& texts);
// The same for the exception being handled (inside a catch block), also one of no std type.
std::string currentErrorMessage(const TextTable& texts);

// The system's reason for errno err in words: the table's for a path too long, no memory and a
// network without a route; the system's own message for the others.
std::string systemReason(int err, const TextTable& texts);
// The built-in English of the same.
std::string systemReasonEnglish(int err);

// Whether err says that no route leads to the address (ENETUNREACH, EHOSTUNREACH): the network
// client then says "no route to ADDRESS" (noRouteMessage) instead of a time-out.
bool isNoRouteError(int err);
std::string noRouteMessage(const std::string& address, const TextTable& texts);

} // namespace qx
