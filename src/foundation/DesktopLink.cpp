/*
 * Turns the text of a link file into a local path. ParseDesktopLink walks the lines, keeps only
 * the first "[Desktop Entry]" group and collects its Type and URL. The URL's string escapes are
 * undone, then LocalPathOfUrl strips a file scheme and an empty or localhost authority, and
 * PercentDecoded undoes percent escapes. ReadDesktopLink only adds the bounded file read in front.
 * A failing step yields nothing, never a partial path.
 */
#include "foundation/DesktopLink.h"

#include <cstdint>
#include <vector>

#include "foundation/SmallFile.h"

namespace orbelin {
namespace {

// Only spaces and tabs are cut at the front; a trailing carriage return is also cut, so files with
// CRLF line ends read like LF ones.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The escapes of string values: \s \n \t \r \\.
std::string Unescape(std::string_view value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      text += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's':
        text += ' ';
        break;
      case 'n':
        text += '\n';
        break;
      case 't':
        text += '\t';
        break;
      case 'r':
        text += '\r';
        break;
      case '\\':
        text += '\\';
        break;
      // An unknown escape such as \q stays as its two characters.
      default:
        text += '\\';
        text += value[i];
    }
  }
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    // A percent sign needs two characters after it, so "%4" at the end fails the whole URL.
    if (text.size() - i < 3) return std::nullopt;
    const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
    // Non-hex digits fail, and so does %00, so a decoded path never holds a NUL byte; e.g.
    // "/a%20b" gives "/a b".
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

std::optional<std::string> LocalPathOfUrl(std::string_view url) {
  constexpr std::string_view kFileAuthority = "file://", kFile = "file:";
  std::string_view path;
  if (url.substr(0, kFileAuthority.size()) == kFileAuthority) {
    const std::string_view rest = url.substr(kFileAuthority.size());
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return std::nullopt;
    path = rest.substr(slash);
  } else if (url.substr(0, kFile.size()) == kFile) {
    path = url.substr(kFile.size());
  } else {
    path = url;
  }
  if (path.empty() || path.front() != '/') return std::nullopt;
  // A query or fragment has no place in a file's path.
  if (path.find_first_of("?#") != std::string_view::npos) return std::nullopt;
  return PercentDecoded(path);
}

}  // namespace

std::optional<std::string> ParseDesktopLink(std::string_view content) {
  bool inEntry = false, seenEntry = false, isLink = false;
  std::optional<std::string> url;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    const std::string_view line = Trim(content.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      if (seenEntry) break;  // only the first entry group counts
      // Groups before the entry group are skipped without ending the search; only a header after
      // "[Desktop Entry]" stops it.
      inEntry = line == "[Desktop Entry]";
      seenEntry = inEntry;
      continue;
    }
    const size_t equals = line.find('=');
    if (!inEntry || equals == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    // The last Type line decides, while the first URL line wins and later ones are ignored.
    if (key == "Type") isLink = value == "Link";
    if (key == "URL" && !url) url = Unescape(value);
  }
  if (!isLink || !url) return std::nullopt;
  return LocalPathOfUrl(*url);
}

std::optional<std::string> ReadDesktopLink(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadSmallFile(path, kDesktopLinkMaxBytes, bytes)) return std::nullopt;
  return ParseDesktopLink(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace orbelin
