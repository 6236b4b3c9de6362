// Small template files for the new-experiment dialog's tests: the document
// header ("KAVO", version), the 304-byte information block with its sensor
// bytes and equipment length, and the equipment text, as the dialog reads
// them; nothing of the rest of a document.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>

namespace templatefiles {

struct TTemplateSpec {
  std::initializer_list<int> sensors;     // block bytes 256 on
  std::string equipment;                  // code page 936 bytes, a zero appended
  std::optional<std::int32_t> length;     // the stored length; the text's own by default
  std::string magic = "KAVO";
};

inline std::string TemplateBytes(const TTemplateSpec& spec) {
  std::string bytes = spec.magic;
  bytes.resize(4, '\0');
  bytes += std::string("\x04\x01\x00\x02", 4);
  std::string block(304, '\0');
  const std::string name = "template";
  block.replace(0, name.size(), name);
  std::size_t i = 256;
  for (int code : spec.sensors) block[i++] = static_cast<char>(code);
  const std::string text = spec.equipment + std::string(1, '\0');
  const std::uint32_t length = static_cast<std::uint32_t>(spec.length.value_or(static_cast<std::int32_t>(text.size())));
  for (int b = 0; b < 4; ++b) block[300 + b] = static_cast<char>(length >> (8 * b) & 0xFF);
  return bytes + block + text;
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline void WriteTemplate(const std::filesystem::path& path, const TTemplateSpec& spec) {
  WriteBytes(path, TemplateBytes(spec));
}

// "sequence.txt" as the shipped ones are: UTF-8 with its byte-order mark.
inline void WriteSequence(const std::filesystem::path& root, const std::string& lines) {
  WriteBytes(root / "sequence.txt", "\xEF\xBB\xBF" + lines);
}

}  // namespace templatefiles
