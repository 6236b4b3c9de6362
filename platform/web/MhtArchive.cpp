/*
 * Unpacks a MIME web archive into a new temporary folder, so that its page can be opened from
 * disk. Unpack reads the file and passes the bytes to UnpackBytes. There TParser walks the
 * multipart tree and decodes the leaf parts, each part gets a made file name, Rewrite points
 * references in HTML and CSS parts at those names through TRefMap, and the files are written.
 * Failures in both go through CMhtArchive::Fail, which removes what was written and keeps the
 * error. The page's path holds until the next unpacking, Remove or the destructor.
 */
#include "platform/web/MhtArchive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#include "platform/afx/RegularFile.h"

namespace {

using Headers = std::map<std::string, std::string>;  // lower-case name -> unfolded value

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

// A media type with its parameters: "multipart/related; boundary="x"".
struct TContentType {
  std::string type;  // lower case; empty when the header is absent
  std::map<std::string, std::string> params;  // lower-case names
};

// Splits at ";" and then at "=", giving lower-case names and values in their own case. A later
// parameter of the same name replaces the earlier one, and a remainder without "=" ends the
// reading.
TContentType ParseContentType(std::string_view value) {
  TContentType result;
  std::size_t semi = value.find(';');
  result.type = Lower(Trim(value.substr(0, semi)));
  while (semi != std::string_view::npos) {
    value.remove_prefix(semi + 1);
    const std::size_t eq = value.find('=');
    if (eq == std::string_view::npos) break;
    const std::string name = Lower(Trim(value.substr(0, eq)));
    value.remove_prefix(eq + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    std::string param;
    if (!value.empty() && value.front() == '"') {
      std::size_t i = 1;
      // The quoted value is read to its closing quote before the next ";" is looked for, so
      // boundary="x;y" gives x;y. A backslash makes the character after it literal.
      for (; i < value.size() && value[i] != '"'; ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        param += value[i];
      }
      // Without a closing quote `i` stops at the end, and i + 1 would pass it; the min keeps the
      // removal within the view.
      value.remove_prefix(std::min(value.size(), i + 1));
      semi = value.find(';');
    } else {
      semi = value.find(';');
      param = std::string(Trim(value.substr(0, semi)));
    }
    result.params[name] = param;
  }
  return result;
}

std::string StripAngles(std::string_view id) {
  id = Trim(id);
  if (id.size() >= 2 && id.front() == '<' && id.back() == '>') id = id.substr(1, id.size() - 2);
  return std::string(id);
}

// The next line of `data` from `pos`, without its end; `pos` moves past it.
std::string_view NextLine(std::string_view data, std::size_t& pos) {
  const std::size_t start = pos;
  std::size_t end = data.find('\n', pos);
  if (end == std::string_view::npos) {
    pos = data.size();
    end = data.size();
  } else {
    pos = end + 1;
  }
  std::string_view line = data.substr(start, end - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Walks the archive and collects its leaf parts. `parts` points to the caller's list and must be
// set before Entity is called; `bodies` grows in step with it, so one index serves both.
// `unpacked` is the sum of the decoded sizes and stays within kMaxUnpackedBytes.
struct TParser {
  std::vector<TMhtPart>* parts = nullptr;
  std::vector<std::string> bodies;  // decoded, one per part
  std::size_t unpacked = 0;
  EMhtError error = EMhtError::None;
  std::string detail;

  // Keeps the first error, the one nearest the cause, and returns false so that callers can report
  // and leave in one statement.
  bool Fail(EMhtError e, std::string text) {
    if (error == EMhtError::None) {
      error = e;
      detail = std::move(text);
    }
    return false;
  }

  // Reads the header block at the start of `entity`; `bodyStart` is set to
  // the first byte after the empty line (or the end when there is none,
  // which `requireEnd` makes an error).
  bool ReadHeaders(std::string_view entity, Headers* headers, std::size_t* bodyStart, bool requireEnd) {
    std::size_t pos = 0;
    std::string last;
    while (pos < entity.size()) {
      const std::size_t lineStart = pos;
      const std::string_view line = NextLine(entity, pos);
      // The length counts the line end too, as it is measured by how far `pos` moved.
      if (pos - lineStart > CMhtArchive::kMaxHeaderLine)
        return Fail(EMhtError::LineTooLong, "header line of " + std::to_string(pos - lineStart) + " bytes");
      if (line.empty()) {
        *bodyStart = pos;
        return true;
      }
      // A line that begins with a blank continues the header before it, joined by one space. As
      // the first line it has nothing to continue and is read as a header of its own. The joined
      // value is held to the same bound, since many short lines could add up to a long one.
      if ((line.front() == ' ' || line.front() == '\t') && !last.empty()) {
        std::string& value = (*headers)[last];
        value += ' ';
        value += Trim(line);
        if (value.size() > CMhtArchive::kMaxHeaderLine)
          return Fail(EMhtError::LineTooLong, "folded header " + last + " too long");
        continue;
      }
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos || colon == 0) {
        // A part without headers starts with its body at once.
        if (lineStart == 0 && !requireEnd) {
          *bodyStart = 0;
          return true;
        }
        return Fail(EMhtError::Broken, "header line without a name");
      }
      // A repeated header replaces the earlier value, and its continuation lines go to the new
      // one.
      last = Lower(Trim(line.substr(0, colon)));
      (*headers)[last] = std::string(Trim(line.substr(colon + 1)));
    }
    if (requireEnd) return Fail(EMhtError::Broken, "headers without an end");
    *bodyStart = entity.size();
    return true;
  }

  // The parts of a multipart body between its delimiter lines.
  bool SplitMultipart(std::string_view body, const std::string& boundary, std::vector<std::string_view>* out) {
    // A missing boundary parameter arrives here as an empty string, with which every line that
    // starts with "--" would pass for a possible delimiter.
    if (boundary.empty() || boundary.size() > 200) return Fail(EMhtError::Broken, "multipart without a usable boundary");
    const std::string delimiter = "--" + boundary;
    std::size_t pos = 0;
    std::size_t partStart = std::string_view::npos;
    while (pos < body.size()) {
      const std::size_t lineStart = pos;
      const std::string_view line = NextLine(body, pos);
      if (line.size() < delimiter.size() || line.compare(0, delimiter.size(), delimiter) != 0) continue;
      // Only blanks or the closing "--" may follow the delimiter: with boundary "ab" the line
      // "--abc" leaves "c" and stays part of the content.
      const std::string_view rest = Trim(line.substr(delimiter.size()));
      const bool closing = rest == "--";
      if (!closing && !rest.empty()) continue;
      // Unset until the first delimiter, so text before it is dropped. In "--b\nhello\r\n--b--"
      // the part starts at 4 and the closing line at 11; taking off "\n" and "\r" leaves end 9,
      // which is "hello".
      if (partStart != std::string_view::npos) {
        // The line end before the delimiter belongs to the delimiter.
        std::size_t end = lineStart;
        if (end > partStart && body[end - 1] == '\n') --end;
        if (end > partStart && body[end - 1] == '\r') --end;
        out->push_back(body.substr(partStart, end - partStart));
      }
      // Whatever follows the closing delimiter is not read.
      if (closing) return true;
      partStart = pos;
    }
    return Fail(EMhtError::Broken, partStart == std::string_view::npos ? "no boundary line" : "missing closing boundary");
  }

  // Reads one entity, its headers and body, and calls itself for the children of a multipart;
  // anything else becomes one entry in `parts`. Only the top entity must have ended headers and a
  // content type. The bodies are views into the archive's bytes, which therefore have to outlive
  // the walk.
  bool Entity(std::string_view entity, int depth, bool top) {
    Headers headers;
    std::size_t bodyStart = 0;
    if (!ReadHeaders(entity, &headers, &bodyStart, top)) return false;
    const std::string_view body = entity.substr(bodyStart);
    TContentType type = ParseContentType(headers["content-type"]);
    if (type.type.empty()) {
      if (top) return Fail(EMhtError::Broken, "no content type");
      // A part without a content type counts as plain text.
      type.type = "text/plain";
    }
    if (type.type.rfind("multipart/", 0) == 0) {
      if (depth >= CMhtArchive::kMaxDepth) return Fail(EMhtError::Broken, "multipart nested too deep");
      std::vector<std::string_view> children;
      if (!SplitMultipart(body, type.params["boundary"], &children)) return false;
      for (std::string_view child : children)
        if (!Entity(child, depth + 1, false)) return false;
      return true;
    }
    if (parts->size() >= CMhtArchive::kMaxParts)
      return Fail(EMhtError::TooManyParts, "more than " + std::to_string(CMhtArchive::kMaxParts) + " parts");
    const std::string encoding = Lower(Trim(headers["content-transfer-encoding"]));
    // Cannot wrap below zero: each decoding is held to the budget left at its start, so `unpacked`
    // never passes the bound. An empty part still fits a budget of 0.
    const std::size_t budget = CMhtArchive::kMaxUnpackedBytes - unpacked;
    std::string decoded;
    const std::string where = "part " + std::to_string(parts->size() + 1);
    if (encoding == "base64") {
      // The decoder answers FALSE both for bad characters and for a full budget. The size tells
      // them apart by estimate, four characters giving three bytes: a body of 4000 could unpack to
      // 3000.
      if (!DecodeBase64(std::string(body), &decoded, budget))
        return body.size() / 4 * 3 > budget ? Fail(EMhtError::UnpackedTooLarge, where + " passes the unpacked bound")
                                            : Fail(EMhtError::Broken, where + ": bad base64");
    } else if (encoding == "quoted-printable") {
      if (!DecodeQuotedPrintable(std::string(body), &decoded, budget))
        return Fail(EMhtError::UnpackedTooLarge, where + " passes the unpacked bound");
    } else if (encoding.empty() || encoding == "7bit" || encoding == "8bit" || encoding == "binary") {
      if (body.size() > budget) return Fail(EMhtError::UnpackedTooLarge, where + " passes the unpacked bound");
      decoded.assign(body);
    } else {
      return Fail(EMhtError::Broken, where + ": unknown transfer encoding " + encoding);
    }
    unpacked += decoded.size();
    TMhtPart part;
    part.type = type.type;
    part.location = std::string(Trim(headers["content-location"]));
    part.id = StripAngles(headers["content-id"]);
    part.size = decoded.size();
    parts->push_back(std::move(part));
    bodies.push_back(std::move(decoded));
    return true;
  }
};

// Gives the extension for the made file name, "bin" for a type not in the table. The text comes
// from this table and not from the archive.
const char* ExtensionOf(const std::string& type) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {"text/html", "html"},       {"application/xhtml+xml", "xhtml"}, {"text/css", "css"},
      {"image/png", "png"},        {"image/jpeg", "jpg"},              {"image/jpg", "jpg"},
      {"image/gif", "gif"},        {"image/svg+xml", "svg"},           {"image/bmp", "bmp"},
      {"image/webp", "webp"},      {"text/javascript", "js"},          {"application/javascript", "js"},
      {"text/plain", "txt"},
  };
  for (const auto& [name, ext] : kTypes)
    if (type == name) return ext;
  return "bin";
}

bool IsPage(const std::string& type) { return type == "text/html" || type == "application/xhtml+xml"; }

// ---- references ------------------------------------------------------------

bool HasScheme(std::string_view url) {
  std::size_t i = 0;
  while (i < url.size() && (std::isalnum(static_cast<unsigned char>(url[i])) || url[i] == '+' || url[i] == '-' || url[i] == '.'))
    ++i;
  return i > 0 && i < url.size() && url[i] == ':' && std::isalpha(static_cast<unsigned char>(url[0]));
}

// Removes "." and ".." segments from the path of an absolute URL.
std::string NormalizePath(const std::string& url) {
  std::size_t pathStart = 0;
  const std::size_t scheme = url.find("://");
  if (scheme != std::string::npos) {
    pathStart = url.find('/', scheme + 3);
    if (pathStart == std::string::npos) return url;
  }
  std::vector<std::string> segments;
  const std::string path = url.substr(pathStart);
  std::size_t pos = 1;
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    const std::string segment = path.substr(pos, next - pos);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      if (next == path.size()) segments.emplace_back();
    } else if (segment == ".") {
      if (next == path.size()) segments.emplace_back();
    } else {
      segments.push_back(segment);
    }
    pos = next + 1;
  }
  std::string out = url.substr(0, pathStart);
  for (const std::string& segment : segments) out += "/" + segment;
  if (segments.empty()) out += "/";
  return out;
}

// Makes a reference absolute against the location of the part it stands in. A reference with a
// scheme, or with no base to resolve against, comes back as it is.
std::string Resolve(const std::string& base, const std::string& ref) {
  if (HasScheme(ref) || base.empty()) return ref;
  const std::size_t scheme = base.find("://");
  if (ref.rfind("//", 0) == 0) return scheme == std::string::npos ? ref : base.substr(0, scheme + 1) + ref;
  if (!ref.empty() && ref[0] == '/') {
    if (scheme == std::string::npos) return NormalizePath(ref);
    const std::size_t path = base.find('/', scheme + 3);
    return NormalizePath((path == std::string::npos ? base : base.substr(0, path)) + ref);
  }
  const std::size_t slash = base.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
  if (dir.empty()) return ref;
  return NormalizePath(dir + ref);
}

// One decoding of "&amp;", left to right: "&amp;amp;" is "&amp;".
std::string DecodeAmp(std::string_view text) {
  static constexpr std::string_view kAmp = "&amp;";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, kAmp.size(), kAmp) == 0) {
      out += '&';
      i += kAmp.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Maps the archive's own part names, by Content-Location and by Content-ID, to the made file
// names. It has to be filled for all parts before the first lookup, since a part may refer to a
// later one.
struct TRefMap {
  std::map<std::string, std::string> byLocation;
  std::map<std::string, std::string> byId;

  // The made name a reference from a part at `base` stands for; empty when
  // it names no part.
  std::string Find(std::string_view raw, const std::string& base) const {
    std::string ref = DecodeAmp(Trim(raw));
    std::string fragment;
    // The fragment is taken off for the lookup and put back after it: if "page.html" is stored as
    // "3.html", then "page.html#top" becomes "3.html#top". A "cid:" reference is looked up whole.
    if (!StartsWithNoCase(ref, "cid:")) {
      const std::size_t hash = ref.find('#');
      if (hash != std::string::npos) {
        fragment = ref.substr(hash);
        ref.erase(hash);
      }
    }
    if (StartsWithNoCase(ref, "cid:")) {
      auto it = byId.find(StripAngles(ref.substr(4)));
      return it != byId.end() ? it->second : std::string();
    }
    // A bare "#top" ends up empty here; the empty answer makes Rewrite leave it as written.
    if (ref.empty()) return std::string();
    // The reference as written comes first, as a location may itself be relative; only then is it
    // resolved against the base.
    auto it = byLocation.find(ref);
    if (it == byLocation.end()) it = byLocation.find(Resolve(base, ref));
    return it != byLocation.end() ? it->second + fragment : std::string();
  }
};

// Characters looked at by Rewrite, added up over all calls and read through GetReferenceScanCount.
// It only grows, so a caller that measures one call compares before and after.
long long g_nReferenceScanBytes = 0;

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':'; }

// Rewrites the attribute values src, href and background and the CSS
// url(...) references of an HTML or CSS part.
std::string Rewrite(const std::string& text, const std::string& base, const TRefMap& refs) {
  static const char* const kAttributes[] = {"src", "href", "background"};
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  const std::size_t n = text.size();
  // The end of a url( value, by its kind (double quote, single quote, none):
  // the first closing character at or after a position. Each kind keeps the
  // last one found and where its search began; a later url( before it has
  // the same end, so a url( without one costs one scan, not one more scan
  // to the end of the part at every url( after it.
  struct TEnd {
    std::size_t from = 0;
    std::size_t at = 0;  // n when there is none
    bool known = false;
  } ends[3];
  auto valueEnd = [&](char quote, std::size_t j) {
    TEnd& end = ends[quote == '"' ? 0 : quote == '\'' ? 1 : 2];
    // Example: a search from 10 that found no quote keeps from = 10 and at = n; a later one of the
    // same kind from 500 gets n without looking at the text again.
    if (end.known && end.from <= j && j <= end.at) return end.at;
    std::size_t k = j;
    while (k < n && (quote ? text[k] != quote : text[k] != ')' && text[k] != ' ')) ++k;
    g_nReferenceScanBytes += static_cast<long long>(k - j);
    end = {j, k, true};
    return k;
  };
  while (i < n) {
    ++g_nReferenceScanBytes;
    // CSS url( ... )
    if ((text[i] == 'u' || text[i] == 'U') && StartsWithNoCase(std::string_view(text).substr(i), "url(")) {
      std::size_t j = i + 4;
      while (j < n && (text[j] == ' ' || text[j] == '\t')) ++j;
      char quote = 0;
      if (j < n && (text[j] == '"' || text[j] == '\'')) quote = text[j++];
      const std::size_t end = valueEnd(quote, j);
      // Without an end the text is not taken as a reference; it goes on to the attribute test
      // below and is copied one character at a time.
      if (end < n) {
        const std::string name = refs.Find(std::string_view(text).substr(j, end - j), base);
        // Copies "url(" with its blanks and opening quote, then the made name, or the old value
        // where no part matches. Going on at `end` leaves the closing character for the normal
        // copying.
        out.append(text, i, j - i);
        out += name.empty() ? text.substr(j, end - j) : name;
        i = end;
        continue;
      }
    }
    bool matched = false;
    // The character before must not belong to a name, so "data-src" is not taken for "src".
    if (i > 0 && !IsNameChar(text[i - 1])) {
      for (const char* attribute : kAttributes) {
        const std::size_t len = std::strlen(attribute);
        if (!StartsWithNoCase(std::string_view(text).substr(i), attribute)) continue;
        std::size_t j = i + len;
        while (j < n && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r' || text[j] == '\n')) ++j;
        // "srcset" stops matching here, and so does "background:" in CSS; a url( after it is still
        // found when the loop gets there.
        if (j >= n || text[j] != '=') continue;
        ++j;
        while (j < n && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r' || text[j] == '\n')) ++j;
        char quote = 0;
        if (j < n && (text[j] == '"' || text[j] == '\'')) quote = text[j++];
        std::size_t end = j;
        // A quoted value runs to its own quote, an unquoted one to white space or ">". If neither
        // comes, the value reaches the end of the text.
        while (end < n && (quote ? text[end] != quote : !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '>'))
          ++end;
        g_nReferenceScanBytes += static_cast<long long>(end - j);
        const std::string name = refs.Find(std::string_view(text).substr(j, end - j), base);
        out.append(text, i, j - i);
        out += name.empty() ? text.substr(j, end - j) : name;
        i = end;
        matched = true;
        break;
      }
    }
    if (!matched) out += text[i++];
  }
  return out;
}

// One write may take fewer bytes than offered, so the loop goes on from what is done. An
// interrupted call is repeated; a result of 0 counts as failure, since repeating it might never
// end.
bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The attributes of a tag from `pos` (just past its name) to its closing
// ">", names in lower case, the first of a repeated name kept; `pos` ends
// past the ">".
std::map<std::string, std::string> TagAttributes(std::string_view text, std::size_t& pos) {
  std::map<std::string, std::string> attributes;
  const std::size_t n = text.size();
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
  while (pos < n) {
    while (pos < n && (isSpace(text[pos]) || text[pos] == '/')) ++pos;
    if (pos >= n) break;
    if (text[pos] == '>') {
      ++pos;
      break;
    }
    const std::size_t nameStart = pos;
    while (pos < n && !isSpace(text[pos]) && text[pos] != '=' && text[pos] != '>' && text[pos] != '/') ++pos;
    const std::string name = Lower(text.substr(nameStart, pos - nameStart));
    while (pos < n && isSpace(text[pos])) ++pos;
    std::string value;
    if (pos < n && text[pos] == '=') {
      ++pos;
      while (pos < n && isSpace(text[pos])) ++pos;
      if (pos < n && (text[pos] == '"' || text[pos] == '\'')) {
        const char quote = text[pos++];
        // A missing closing quote gives npos, which the min turns into the end of the text.
        const std::size_t end = std::min(n, text.find(quote, pos));
        value = std::string(text.substr(pos, end - pos));
        pos = std::min(n, end + 1);
      } else {
        const std::size_t valueStart = pos;
        while (pos < n && !isSpace(text[pos]) && text[pos] != '>') ++pos;
        value = std::string(text.substr(valueStart, pos - valueStart));
      }
    }
    // A stray "=" gives an empty name; its value has been read, so the loop still moves on, but it
    // is not stored.
    if (!name.empty()) attributes.emplace(name, DecodeAmp(value));
  }
  return attributes;
}

// The name must end where the tag's name ends, so "<meta" does not match "<metadata>". `name`
// includes the "<" and is given in lower case.
bool IsTagStart(std::string_view text, std::size_t at, std::string_view name) {
  if (!StartsWithNoCase(text.substr(at), name)) return false;
  const std::size_t next = at + name.size();
  return next >= text.size() || !IsNameChar(text[next]);
}

}  // namespace

long long GetReferenceScanCount() { return g_nReferenceScanBytes; }

const char* MhtErrorName(EMhtError error) {
  switch (error) {
    case EMhtError::None: return "none";
    case EMhtError::CannotRead: return "cannot read";
    case EMhtError::ArchiveTooLarge: return "archive too large";
    case EMhtError::TooManyParts: return "too many parts";
    case EMhtError::LineTooLong: return "header line too long";
    case EMhtError::UnpackedTooLarge: return "unpacked parts too large";
    case EMhtError::Broken: return "broken archive";
    case EMhtError::NoPage: return "no page";
    case EMhtError::CannotWrite: return "cannot write";
  }
  return "?";
}

// Collects six bits a character and puts out a byte whenever eight are there: "TWE=" carries 18
// bits, giving "Ma" with two bits left over. White space is skipped. On FALSE `out` may hold the
// bytes decoded so far.
BOOL DecodeBase64(const std::string& in, std::string* out, std::size_t limit) {
  out->clear();
  unsigned value = 0;
  int bits = 0;
  int count = 0;  // significant characters of the current group
  bool padding = false;
  for (char c : in) {
    int digit;
    if (c >= 'A' && c <= 'Z') digit = c - 'A';
    else if (c >= 'a' && c <= 'z') digit = c - 'a' + 26;
    else if (c >= '0' && c <= '9') digit = c - '0' + 52;
    else if (c == '+') digit = 62;
    else if (c == '/') digit = 63;
    else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    else if (c == '=') {
      padding = true;
      continue;
    } else {
      return FALSE;
    }
    if (padding) return FALSE;  // data after the padding
    value = (value << 6) | static_cast<unsigned>(digit);
    bits += 6;
    count = (count + 1) % 4;
    if (bits >= 8) {
      bits -= 8;
      // Checked before the byte is added, so output of exactly `limit` bytes passes.
      if (out->size() >= limit) return FALSE;
      out->push_back(static_cast<char>((value >> bits) & 0xFF));
    }
  }
  // One character left in a group holds only six bits, too few for a byte; two or three are
  // accepted even without "=" after them.
  return count != 1 ? TRUE : FALSE;
}

// Turns "=3D" into "=" and removes an "=" at the end of a line together with the line end, so
// "a=\r\nb=3D" becomes "ab=". FALSE means only that the output would pass `limit`.
BOOL DecodeQuotedPrintable(const std::string& in, std::string* out, std::size_t limit) {
  out->clear();
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n; ++i) {
    char c = in[i];
    if (c == '=') {
      if (i + 1 < n && in[i + 1] == '\n') {
        ++i;
        continue;
      }
      if (i + 2 < n && in[i + 1] == '\r' && in[i + 2] == '\n') {
        i += 2;
        continue;
      }
      // Both hex digits must be there; they are passed over only after a successful decoding.
      if (i + 2 < n && hex(in[i + 1]) >= 0 && hex(in[i + 2]) >= 0) {
        c = static_cast<char>(hex(in[i + 1]) * 16 + hex(in[i + 2]));
        i += 2;
      }
      // Any other "=" is kept as it stands.
    }
    if (out->size() >= limit) return FALSE;
    out->push_back(c);
  }
  return TRUE;
}

// Looks through the tags before the body for the first meta element that names a character set,
// either in its charset attribute or in the content of an http-equiv "content-type". The answer is
// in lower case, and empty when there is none.
std::string HtmlDeclaredCharset(const std::string& html) {
  const std::string_view text(html);
  std::size_t pos = 0;
  while ((pos = text.find('<', pos)) != std::string_view::npos) {
    // Comments are passed over whole, so a meta element inside one does not count; an unclosed
    // comment ends the search.
    if (text.compare(pos, 4, "<!--") == 0) {
      const std::size_t end = text.find("-->", pos + 4);
      if (end == std::string_view::npos) break;
      pos = end + 3;
      continue;
    }
    if (IsTagStart(text, pos, "<body")) break;
    if (!IsTagStart(text, pos, "<meta")) {
      ++pos;
      continue;
    }
    pos += 5;
    const auto attributes = TagAttributes(text, pos);
    auto charset = attributes.find("charset");
    if (charset != attributes.end() && !Trim(charset->second).empty()) return Lower(Trim(charset->second));
    auto equiv = attributes.find("http-equiv");
    auto content = attributes.find("content");
    if (equiv != attributes.end() && content != attributes.end() && Lower(Trim(equiv->second)) == "content-type") {
      // The content has the form of a Content-Type header: "text/html; charset=UTF-8" gives
      // "utf-8".
      const TContentType type = ParseContentType(content->second);
      auto param = type.params.find("charset");
      if (param != type.params.end() && !Trim(param->second).empty()) return Lower(Trim(param->second));
    }
  }
  return std::string();
}

// Tells how things stand at the moment of the call; opening the file later can still fail. stat
// follows symbolic links, so a link to a regular file passes.
BOOL IsGuideReadable(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
  return ::access(path.c_str(), R_OK) == 0 ? TRUE : FALSE;
}

CMhtArchive::~CMhtArchive() { Remove(); }

BOOL CMhtArchive::Fail(EMhtError error, const std::string& detail) {
  Remove();
  m_error = error;
  m_strDetail = detail;
  return FALSE;
}

// Deletes the unpacked files and their folder and forgets the page and parts; the error and its
// detail stay for the caller to read. Calling it with nothing unpacked is harmless.
void CMhtArchive::Remove() {
  if (!m_strFolder.empty()) {
    if (DIR* dir = ::opendir(m_strFolder.c_str())) {
      const int fd = ::dirfd(dir);
      // The names are collected first because deleting entries during readdir leaves it open which
      // ones it still returns.
      std::vector<std::string> names;
      while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      // Flag 0 removes files only. UnpackBytes makes no subfolders, so this empties the folder for
      // rmdir.
      for (const std::string& name : names) ::unlinkat(fd, name.c_str(), 0);
      ::closedir(dir);
    }
    ::rmdir(m_strFolder.c_str());
  }
  m_strFolder.clear();
  m_strPage.clear();
  m_parts.clear();
}

BOOL CMhtArchive::Unpack(const std::string& path, const std::string& tempRoot) {
  Remove();
  m_error = EMhtError::None;
  m_strDetail.clear();
  // Only a regular file: the open of a FIFO would wait for a writer.
  std::uint64_t size = 0;
  const int fd = OpenRegularFile(path, &size);
  if (fd < 0) return Fail(EMhtError::CannotRead, std::string("cannot open: ") + DescribeFileError(errno));
  if (size > kMaxArchiveBytes) {
    ::close(fd);
    return Fail(EMhtError::ArchiveTooLarge, std::to_string(size) + " bytes");
  }
  // Read one byte past the bound: the file may grow while it is read.
  std::string bytes(kMaxArchiveBytes + 1, '\0');
  std::size_t got = 0;
  // Reads until the end of the file or until the buffer is full. A file that grew past the bound
  // fills the extra byte, and UnpackBytes then refuses it by size.
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return Fail(EMhtError::CannotRead, std::string("read: ") + std::strerror(errno));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return UnpackBytes(bytes, tempRoot);
}

BOOL CMhtArchive::UnpackBytes(const std::string& bytes, const std::string& tempRoot) {
  Remove();
  m_error = EMhtError::None;
  m_strDetail.clear();
  if (bytes.size() > kMaxArchiveBytes) return Fail(EMhtError::ArchiveTooLarge, std::to_string(bytes.size()) + " bytes");

  TParser parser;
  std::vector<TMhtPart> parts;
  parser.parts = &parts;
  // The top-level "start" parameter names the page by its Content-ID.
  std::string start;
  {
    Headers top;
    std::size_t bodyStart = 0;
    // A separate parser reads the top headers only for `start`. Its failure is dropped because
    // Entity reads the same headers again and reports the error.
    TParser probe;
    std::vector<TMhtPart> none;
    probe.parts = &none;
    if (probe.ReadHeaders(bytes, &top, &bodyStart, true))
      start = StripAngles(ParseContentType(top["content-type"]).params["start"]);
  }
  if (!parser.Entity(bytes, 0, true)) return Fail(parser.error, parser.detail);

  // Names we make, and the reference map over them.
  TRefMap refs;
  // The part count stands for "no page yet".
  std::size_t page = parts.size();
  for (std::size_t k = 0; k < parts.size(); ++k) {
    TMhtPart& part = parts[k];
    // Made from position and type alone: a first part of type text/html becomes "1.html". Names
    // from the archive serve only as lookup keys, and emplace keeps the first part where two share
    // one.
    part.fileName = std::to_string(k + 1) + "." + ExtensionOf(part.type);
    if (!part.location.empty()) refs.byLocation.emplace(part.location, part.fileName);
    if (!part.id.empty()) refs.byId.emplace(part.id, part.fileName);
    if (IsPage(part.type)) {
      // The part named by `start` wins even over an earlier page; otherwise the first HTML part is
      // the page.
      if (!start.empty() && part.id == start) page = k;
      else if (page == parts.size()) page = k;
    }
  }
  if (page == parts.size()) return Fail(EMhtError::NoPage, "no HTML part");

  // Done only now that all parts have names. The part's own location is the base for its relative
  // references.
  for (std::size_t k = 0; k < parts.size(); ++k)
    if (IsPage(parts[k].type) || parts[k].type == "text/css")
      parser.bodies[k] = Rewrite(parser.bodies[k], parts[k].location, refs);

  std::string root = tempRoot;
  if (root.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    root = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  }
  std::string folder = root + "/vantrel-guide-XXXXXX";
  // mkdtemp replaces the X characters in `folder` itself and creates the folder for this user
  // alone.
  if (::mkdtemp(folder.data()) == nullptr) return Fail(EMhtError::CannotWrite, std::string("mkdtemp: ") + std::strerror(errno));
  // Stored at once, so that Fail removes the folder after any later error.
  m_strFolder = folder;
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return Fail(EMhtError::CannotWrite, "cannot open the private folder");
  for (std::size_t k = 0; k < parts.size(); ++k) {
    // O_EXCL refuses a name that already exists, and mode 0600 keeps the file to its owner.
    const int fd = ::openat(dirFd, parts[k].fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && WriteAll(fd, parser.bodies[k]);
    // close stands first so that it runs even after a failed write; its own error also counts as a
    // failed file.
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    if (!ok) {
      ::close(dirFd);
      return Fail(EMhtError::CannotWrite, "cannot write " + parts[k].fileName);
    }
  }
  ::close(dirFd);
  // Set only after every file is written. The page's name is read from m_parts because `parts` has
  // just been moved from.
  m_parts = std::move(parts);
  m_strPage = m_strFolder + "/" + m_parts[page].fileName;
  return TRUE;
}
