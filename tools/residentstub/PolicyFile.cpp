#include "PolicyFile.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>

#include "DriveKind.h"

namespace {

namespace Record = ResidentPolicy;

enum class FieldType { Flag, Letters, KindMask };

struct Field {
  const char* name;
  std::size_t offset;
  FieldType type;
};

constexpr Field kFields[] = {
    {"PolicyValid", Record::PolicyValid, FieldType::Flag},
    {"SelfDecryptAllowed", Record::SelfDecryptAllowed, FieldType::Flag},
    {"PlaintextCopyAllowed", Record::PlaintextCopyAllowed, FieldType::Flag},
    {"PlainSideByKind", Record::PlainSideByKind, FieldType::Flag},
    {"PlainSideLetters", Record::PlainSideLetters, FieldType::Letters},
    {"PlainSideKindMask", Record::PlainSideKindMask, FieldType::KindMask},
    {"PlainSideNetwork", Record::PlainSideNetwork, FieldType::Flag},
    {"SealedSideByKind", Record::SealedSideByKind, FieldType::Flag},
    {"SealedSideLetters", Record::SealedSideLetters, FieldType::Letters},
    {"SealedSideKindMask", Record::SealedSideKindMask, FieldType::KindMask},
    {"SealedSideNetwork", Record::SealedSideNetwork, FieldType::Flag},
};

struct KindName {
  const char* name;
  DriveKind kind;
};

constexpr KindName kKindNames[] = {
    {"System", DriveKindSystem}, {"Fixed", DriveKindFixed},         {"Cdrom", DriveKindCdrom},
    {"Floppy", DriveKindFloppy}, {"Removable", DriveKindRemovable}, {"Network", DriveKindNetwork},
};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

void PutU32(PolicyRecordBytes& record, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A decimal or "0x" hexadecimal number that fits 32 bits.
std::optional<std::uint32_t> ParseNumber(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
      digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// Sets the field from its value text; on a bad value returns what is wrong.
std::optional<std::string> Apply(const Field& field, std::string_view value, PolicyRecordBytes& record) {
  switch (field.type) {
    case FieldType::Flag:
      if (value != "0" && value != "1") return "expected 0 or 1, not \"" + std::string(value) + "\"";
      PutU32(record, field.offset, value == "1" ? 1 : 0);
      return std::nullopt;
    case FieldType::Letters:
      for (const char c : value) {
        if (!std::isalpha(static_cast<unsigned char>(c))) {
          return "expected drive letters such as CDE, not \"" + std::string(value) + "\"";
        }
      }
      for (const char c : value) {
        record[field.offset + (std::toupper(static_cast<unsigned char>(c)) - 'A')] = Record::kLetterOffered;
      }
      return std::nullopt;
    case FieldType::KindMask: {
      if (const auto number = ParseNumber(value)) {
        PutU32(record, field.offset, *number);
        return std::nullopt;
      }
      if (!value.empty() && std::isdigit(static_cast<unsigned char>(value.front()))) {
        return "expected a 32-bit number, not \"" + std::string(value) + "\"";
      }
      std::uint32_t mask = 0;
      std::string names(value);
      for (char& c : names) {
        if (c == '|' || c == ',' || c == '+') c = ' ';
      }
      std::istringstream words(names);
      std::string word;
      bool any = false;
      while (words >> word) {
        std::string_view name = word;
        if (name.size() > 9 && EqualsIgnoringCase(name.substr(0, 9), "DriveKind")) name.remove_prefix(9);
        const KindName* found = nullptr;
        for (const KindName& kind : kKindNames) {
          if (EqualsIgnoringCase(name, kind.name)) found = &kind;
        }
        if (found == nullptr) {
          return "unknown drive kind \"" + word + "\" (System, Fixed, Cdrom, Floppy, Removable, Network or a number)";
        }
        mask |= found->kind;
        any = true;
      }
      if (!any) return "expected drive kinds or a number";
      PutU32(record, field.offset, mask);
      return std::nullopt;
    }
  }
  return "unsupported field";
}

}  // namespace

bool ParsePolicyFile(const std::string& text, PolicyRecordBytes& record, std::string& error) {
  record.fill(0);
  error.clear();
  std::map<std::string_view, int> seenOnLine;
  std::istringstream lines(text);
  std::string rawLine;
  for (int lineNumber = 1; std::getline(lines, rawLine); ++lineNumber) {
    const std::string_view line = Trim(rawLine);
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      error = where + "expected \"Field = value\", not \"" + std::string(line) + "\"";
      return false;
    }
    const std::string_view name = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    const Field* field = nullptr;
    for (const Field& candidate : kFields) {
      if (name == candidate.name) field = &candidate;
    }
    if (field == nullptr) {
      error = where + "unknown field \"" + std::string(name) + "\"";
      return false;
    }
    const auto [seen, first] = seenOnLine.emplace(field->name, lineNumber);
    if (!first) {
      error = where + field->name + ": given twice (first on line " + std::to_string(seen->second) + ")";
      return false;
    }
    if (const auto problem = Apply(*field, value, record)) {
      error = where + field->name + ": " + *problem;
      return false;
    }
  }
  return true;
}
