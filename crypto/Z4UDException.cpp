/*
 * Implements the library's single exception type, which stores an error number and a message; the
 * Error::Code constructor delegates to the number-and-message one, and what() returns the stored
 * message's characters.
 */
#include "Z4UDException.h"

#include <utility>

namespace Z4UD {

Exception::Exception(std::uint32_t errorNo, std::string message)
    : m_errorNo(errorNo), m_message(std::move(message)) {}

Exception::Exception(const Error::Code& code) : Exception(code.number, code.message) {}

Exception::~Exception() = default;

const char* Exception::what() const noexcept { return m_message.c_str(); }

std::uint32_t Exception::getErrorNo() const { return m_errorNo; }

std::string Exception::getErrorMessage() const { return m_message; }

}  // namespace Z4UD
