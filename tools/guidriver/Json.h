// Just enough JSON output for the driver's one-object-per-line reports.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class JsonObject {
 public:
  void Add(const std::string& key, const std::string& value) { Field(key) += Quote(value); }
  void Add(const std::string& key, const char* value) { Add(key, std::string(value)); }
  void Add(const std::string& key, bool value) { Field(key) += value ? "true" : "false"; }
  void Add(const std::string& key, long long value) { Field(key) += std::to_string(value); }
  void Add(const std::string& key, unsigned long long value) { Field(key) += std::to_string(value); }
  void Add(const std::string& key, const std::vector<std::string>& values) {
    std::string& field = Field(key);
    field += "[";
    for (std::size_t i = 0; i < values.size(); ++i) field += (i ? "," : "") + Quote(values[i]);
    field += "]";
  }
  std::string Text() const { return "{" + m_body + "}"; }

 private:
  std::string& Field(const std::string& key) {
    if (!m_body.empty()) m_body += ",";
    m_body += Quote(key) + ":";
    return m_body;
  }

  static std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 0x20) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", c);
        out += escape;
      } else {
        out += static_cast<char>(c);
      }
    }
    return out + "\"";
  }

  std::string m_body;
};
