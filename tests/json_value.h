// A small JSON reader for checking the tools' JSON output in tests: the
// whole grammar, strings given back in UTF-8. Anything malformed, escapes
// and UTF-8 included, makes parse() fail.
#ifndef SCRPACK_TESTS_JSON_VALUE_H_
#define SCRPACK_TESTS_JSON_VALUE_H_

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace scrpack {
namespace test {

struct JsonValue {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;  // a string, in UTF-8
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> fields;

  const JsonValue& operator[](const std::string& key) const {
    static const JsonValue kMissing;
    const auto it = fields.find(key);
    return it == fields.end() ? kMissing : it->second;
  }
};

class JsonParser {
 public:
  // True when |text| is one JSON value with nothing but blanks around it.
  static bool parse(const std::string& text, JsonValue* out) {
    JsonParser parser(text);
    return parser.value(out) && (parser.blanks(), parser.at_ == text.size());
  }

 private:
  explicit JsonParser(const std::string& text) : s_(text) {}

  void blanks() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n' ||
                               s_[at_] == '\r' || s_[at_] == '\t')) {
      ++at_;
    }
  }
  bool take(char c) {
    blanks();
    if (at_ < s_.size() && s_[at_] == c) return ++at_, true;
    return false;
  }
  bool word(const char* w, JsonValue* out, JsonValue::Type type, bool b) {
    const std::string ws(w);
    if (s_.compare(at_, ws.size(), ws) != 0) return false;
    at_ += ws.size();
    out->type = type;
    out->boolean = b;
    return true;
  }

  bool value(JsonValue* out) {
    blanks();
    if (at_ >= s_.size()) return false;
    const char c = s_[at_];
    if (c == '{') return object(out);
    if (c == '[') return array(out);
    if (c == '"')
      return out->type = JsonValue::Type::kString, string(&out->text);
    if (c == 't') return word("true", out, JsonValue::Type::kBool, true);
    if (c == 'f') return word("false", out, JsonValue::Type::kBool, false);
    if (c == 'n') return word("null", out, JsonValue::Type::kNull, false);
    const char* begin = s_.c_str() + at_;
    char* end = nullptr;
    out->number = std::strtod(begin, &end);
    if (end == begin || !(c == '-' || (c >= '0' && c <= '9'))) return false;
    at_ += static_cast<size_t>(end - begin);
    out->type = JsonValue::Type::kNumber;
    return true;
  }

  bool object(JsonValue* out) {
    out->type = JsonValue::Type::kObject;
    ++at_;
    if (take('}')) return true;
    do {
      std::string key;
      blanks();
      if (at_ >= s_.size() || s_[at_] != '"' || !string(&key) || !take(':') ||
          !value(&out->fields[key])) {
        return false;
      }
    } while (take(','));
    return take('}');
  }

  bool array(JsonValue* out) {
    out->type = JsonValue::Type::kArray;
    ++at_;
    if (take(']')) return true;
    do {
      out->items.emplace_back();
      if (!value(&out->items.back())) return false;
    } while (take(','));
    return take(']');
  }

  // A string literal into UTF-8; false for bad escapes, lone surrogates
  // and bytes that are not well-formed UTF-8.
  bool string(std::string* out) {
    ++at_;
    while (at_ < s_.size()) {
      const unsigned char c = static_cast<unsigned char>(s_[at_++]);
      uint32_t code = c;
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c == '\\') {
        if (at_ >= s_.size() || !escape(&code)) return false;
      } else if (c >= 0x80 && !sequence(c, &code)) {
        return false;
      }
      append(code, out);
    }
    return false;
  }
  bool hex4(uint32_t* code) {
    if (at_ + 4 > s_.size()) return false;
    *code = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = s_[at_++];
      const int digit = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                               : -1;
      if (digit < 0) return false;
      *code = *code * 16 + static_cast<uint32_t>(digit);
    }
    return true;
  }
  bool escape(uint32_t* code) {
    const char e = s_[at_++];
    const char* simple = "\"\"\\\\//b\bf\fn\nr\rt\t";
    for (const char* p = simple; *p; p += 2) {
      if (*p == e) return *code = static_cast<unsigned char>(p[1]), true;
    }
    if (e != 'u' || !hex4(code)) return false;
    if (*code >= 0xDC00 && *code <= 0xDFFF) return false;
    if (*code < 0xD800 || *code > 0xDBFF) return true;
    uint32_t low = 0;
    if (s_.compare(at_, 2, "\\u") != 0) return false;
    at_ += 2;
    if (!hex4(&low) || low < 0xDC00 || low > 0xDFFF) return false;
    *code = 0x10000 + ((*code - 0xD800) << 10) + (low - 0xDC00);
    return true;
  }
  bool sequence(unsigned char lead, uint32_t* code) {
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4 || at_ + length - 1 > s_.size()) {
      return false;
    }
    *code = lead & (0x7Fu >> length);
    for (size_t i = 1; i < length; ++i) {
      const unsigned char next = static_cast<unsigned char>(s_[at_++]);
      if ((next & 0xC0) != 0x80) return false;
      *code = (*code << 6) | (next & 0x3Fu);
    }
    const uint32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    return *code >= minimum && *code <= 0x10FFFF &&
           !(*code >= 0xD800 && *code <= 0xDFFF);
  }
  static void append(uint32_t code, std::string* out) {
    if (code < 0x80) {
      out->push_back(static_cast<char>(code));
      return;
    }
    const int length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    static const unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (int i = length - 1; i >= 0; --i) {
      const uint32_t bits = (code >> (6 * i)) & 0x3F;
      out->push_back(static_cast<char>(
          i == length - 1 ? kLead[length] | (code >> (6 * i)) : 0x80 | bits));
    }
  }

  const std::string& s_;
  size_t at_ = 0;
};

}  // namespace test
}  // namespace scrpack

#endif  // SCRPACK_TESTS_JSON_VALUE_H_
