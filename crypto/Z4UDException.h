// The one exception type z4ud throws: an error number and a message.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "Z4UDApi.h"
#include "Z4UDErrors.h"

namespace Z4UD {

class Z4UD_API Exception : public std::exception {
 public:
  Exception(std::uint32_t errorNo, std::string message);
  explicit Exception(const Error::Code& code);
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  ~Exception() override;

  const char* what() const noexcept override;
  std::uint32_t getErrorNo() const;
  std::string getErrorMessage() const;

 private:
  std::uint32_t m_errorNo;
  std::string m_message;
};

}  // namespace Z4UD
