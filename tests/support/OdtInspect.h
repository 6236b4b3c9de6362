// Reading a written report back in tests: the zip's entries with their
// compression (libzip), the raw first local header, content.xml parsed into
// a small tree (expat), and PNG pictures of a given size made here.
#pragma once
#include <expat.h>
#include <zip.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace odttest {

// Reads a zip package and its XML back into plain structures for tests to check, and builds grey
// PNG pictures in memory. ReadZip unpacks the entries and Find picks one by name, whose data can
// go to ParseXml to become a tree of TNode. MimetypeAtFixedOffset works on the undecoded bytes
// from ReadBytes instead, since libzip hides the header layout. The PNG part stands apart: MakePng
// assembles the chunks with Crc32 and Be32.
struct TZipEntry {
  std::string name;
  int method = -1;  // ZIP_CM_STORE, ZIP_CM_DEFLATE, ...
  std::string data;
};

// The entries come in index order, with their data decompressed. An archive that can't be opened,
// or that fails libzip's consistency check, gives an empty list.
inline std::vector<TZipEntry> ReadZip(const std::string& path) {
  std::vector<TZipEntry> entries;
  int error = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (za == nullptr) return entries;
  for (zip_int64_t k = 0; k < zip_get_num_entries(za, 0); ++k) {
    zip_stat_t st;
    zip_stat_index(za, static_cast<zip_uint64_t>(k), 0, &st);
    TZipEntry entry;
    entry.name = st.name;
    entry.method = st.comp_method;
    entry.data.resize(st.size);
    if (zip_file_t* file = zip_fopen_index(za, static_cast<zip_uint64_t>(k), 0)) {
      if (st.size > 0) zip_fread(file, entry.data.data(), st.size);
      zip_fclose(file);
    }
    entries.push_back(std::move(entry));
  }
  // Closes the archive without writing anything back; the entries hold their own copies of names
  // and data.
  zip_discard(za);
  return entries;
}

// The pointer goes into `entries`, so that vector must outlive it and stay unchanged. Null when no
// entry has the name.
inline const TZipEntry* Find(const std::vector<TZipEntry>& entries, const std::string& name) {
  for (const TZipEntry& entry : entries)
    if (entry.name == name) return &entry;
  return nullptr;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first local header names "mimetype", stored, without an extra field,
// and the type follows at offset 38: what readers of the format look for.
inline bool MimetypeAtFixedOffset(const std::string& zipBytes) {
  static const std::string kType = "application/vnd.oasis.opendocument.text";
  // The size check comes first, so the fixed offsets read below all lie inside the string.
  if (zipBytes.size() < 38 + kType.size() || zipBytes.compare(0, 4, "PK\x03\x04") != 0) return false;
  auto le16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(zipBytes[at])) |
           (static_cast<unsigned>(static_cast<unsigned char>(zipBytes[at + 1])) << 8);
  };
  // Method 0 is stored, then come the name length and the extra field length. The name starts at
  // 30, so 30 + 8 + 0 puts the type at 38.
  return le16(8) == 0 && le16(26) == 8 && le16(28) == 0 && zipBytes.compare(30, 8, "mimetype") == 0 &&
         zipBytes.compare(38, kType.size(), kType) == 0;
}

// ---- a small XML tree --------------------------------------------------------

struct TNode {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;  // all character data below the node
  std::vector<std::unique_ptr<TNode>> children;
  TNode* parent = nullptr;

  // A missing attribute and an empty one both give an empty string.
  std::string Attribute(const std::string& key) const {
    for (const auto& [k, v] : attributes)
      if (k == key) return v;
    return std::string();
  }
  // Looks at direct children only; Descendant searches deeper.
  const TNode* Child(const std::string& childName) const {
    for (const auto& child : children)
      if (child->name == childName) return child.get();
    return nullptr;
  }
  // The first node of that name below, depth first.
  const TNode* Descendant(const std::string& childName) const {
    // A child's whole subtree is searched before its next sibling, so a deeper match in an earlier
    // branch wins over a shallower one later.
    for (const auto& child : children) {
      if (child->name == childName) return child.get();
      if (const TNode* found = child->Descendant(childName)) return found;
    }
    return nullptr;
  }
};

struct TXmlTree {
  TNode root;  // holds the document element as its one child
  bool ok = false;
  std::string error;
};

// The tree lives on the heap because the top nodes point to `root` as their parent, and that
// address must not move. Names keep their prefix as written, as the parser does no namespace
// processing. After a parse error the nodes built so far remain, with `ok` false.
inline std::unique_ptr<TXmlTree> ParseXml(const std::string& xml) {
  auto tree = std::make_unique<TXmlTree>();
  struct TState {
    TNode* current;
  } state{&tree->root};
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* s = static_cast<TState*>(data);
        auto node = std::make_unique<TNode>();
        node->name = name;
        for (int k = 0; attributes[k] != nullptr; k += 2) node->attributes.emplace_back(attributes[k], attributes[k + 1]);
        node->parent = s->current;
        s->current->children.push_back(std::move(node));
        // Descends into the new node; the end handler steps back to its parent.
        s->current = s->current->children.back().get();
      },
      [](void* data, const XML_Char*) {
        auto* s = static_cast<TState*>(data);
        s->current = s->current->parent;
      });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int len) {
    auto* s = static_cast<TState*>(data);
    // Text goes to the open node and all its ancestors: for <p>a<b>c</b></p>, b gets "c" and p
    // gets "ac".
    for (TNode* node = s->current; node != nullptr; node = node->parent) node->text.append(text, static_cast<std::size_t>(len));
  });
  tree->ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  if (!tree->ok) tree->error = XML_ErrorString(XML_GetErrorCode(parser));
  XML_ParserFree(parser);
  return tree;
}

// ---- PNG pictures --------------------------------------------------------------

inline std::uint32_t Crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

inline void Be32(std::string* out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>((v >> shift) & 0xFF));
}

// A valid grey PNG of the size (its pixel data in stored deflate blocks).
inline std::string MakePng(int width, int height, unsigned char grey = 0x80) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    // Each row starts with filter type 0, so its pixels stand unfiltered.
    raw.push_back('\0');
    raw.append(static_cast<std::size_t>(width), static_cast<char>(grey));
  }
  std::string z = "\x78\x01";
  // Adler-32 of the uncompressed rows, which ends the zlib stream. A 1x1 picture of grey 0x80 has
  // the bytes 00 80, giving a = 129 and b = 130.
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block's length has 16 bits, hence at most 65535 bytes each: 300x300 makes 90300
  // bytes, split into 65535 and 24765. Empty data still gets one final block.
  for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const std::size_t len = std::min<std::size_t>(65535, raw.size() - at);
    z.push_back(at + len >= raw.size() ? '\x01' : '\0');
    z.push_back(static_cast<char>(len & 0xFF));
    z.push_back(static_cast<char>(len >> 8));
    // The length is repeated as its complement: 2 bytes in a last block give the header 01 02 00
    // FD FF.
    z.push_back(static_cast<char>(~len & 0xFF));
    z.push_back(static_cast<char>((~len >> 8) & 0xFF));
    z.append(raw, at, len);
    if (raw.empty()) break;
  }
  Be32(&z, (b << 16) | a);
  auto chunk = [](std::string* png, const std::string& type, const std::string& data) {
    // The length counts the data alone, while the checksum covers type and data.
    Be32(png, static_cast<std::uint32_t>(data.size()));
    png->append(type + data);
    Be32(png, Crc32(type + data));
  };
  std::string ihdr;
  Be32(&ihdr, static_cast<std::uint32_t>(width));
  Be32(&ihdr, static_cast<std::uint32_t>(height));
  // The explicit length keeps the zero bytes, at which a plain literal would end.
  ihdr += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(&png, "IHDR", ihdr);
  chunk(&png, "IDAT", z);
  chunk(&png, "IEND", std::string());
  return png;
}

}  // namespace odttest
