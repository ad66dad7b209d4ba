/*
 * Reads and edits a settings file of sections and key=value lines as one text string. Text the
 * edit does not touch, including comments, order, spellings and line breaks, stays as it was.
 * nextLine splits the text into lines ending in LF, with an optional CR before it. locate walks
 * those lines once to find the first section of the name and the key inside it. find and set use
 * that Location to read a value, or to replace, insert or append text. load reads the whole file
 * within MAX_FILE_SIZE and save writes it back atomically; writeString joins the two and skips the
 * write when nothing changed.
 */
#include "platform/PrivateProfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/PlatformFile.h"

namespace {

// Line feed is not blank, because lines are split on it before they are trimmed.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Narrows [b, e) in place; an all-blank range ends with b == e.
void trim(const std::string& s, size_t& b, size_t& e) {
  while (b < e && isBlank(s[b])) b++;
  while (e > b && isBlank(s[e - 1])) e--;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Compares s[b, e) with name, ignoring ASCII case, so "Video" matches "[video]"; all other bytes
// must match exactly.
bool sameName(const std::string& s, size_t b, size_t e, const std::string& name) {
  if (e - b != name.size()) return false;
  for (size_t i = 0; i < name.size(); i++)
    if (lowerAscii(s[b + i]) != lowerAscii(name[i])) return false;
  return true;
}

// A section header: '[' first, a ']' later on the line. Gives the trimmed name.
bool sectionName(const std::string& s, size_t b, size_t e, size_t& nb, size_t& ne) {
  // Callers pass trimmed bounds, so '[' must be the line's first non-blank character.
  if (b == e || s[b] != '[') return false;
  // Takes the last ']' on the line and ignores what follows it: "[a] x" gives "a", and "[a]b]"
  // gives "a]b".
  size_t close = s.rfind(']', e - 1);
  if (close == std::string::npos || close <= b) return false;
  nb = b + 1;
  ne = close;
  trim(s, nb, ne);
  return true;
}

// A key line: some text, then '='. Gives the trimmed key and value.
bool keyValue(const std::string& s, size_t b, size_t e, size_t& kb, size_t& ke, size_t& vb, size_t& ve) {
  // The first '=' splits the line, and the value may hold more: "k=a=b" gives key "k" and value
  // "a=b". The find can run past this line, hence the eq >= e test.
  size_t eq = s.find('=', b);
  if (eq == std::string::npos || eq >= e) return false;
  kb = b;
  ke = eq;
  trim(s, kb, ke);
  // A line that starts with '=' has no key and is not a key line.
  if (kb == ke) return false;
  vb = eq + 1;
  ve = e;
  trim(s, vb, ve);
  return true;
}

}  // namespace

bool PrivateProfile::nextLine(size_t pos, Line& line) const {
  // Empty text has no lines; a last line without a line feed ends at the end of the text.
  if (pos >= content.size()) return false;
  size_t lf = content.find('\n', pos);
  line.begin = pos;
  line.next = lf == std::string::npos ? content.size() : lf + 1;
  line.contentEnd = lf == std::string::npos ? content.size() : lf;
  // A CR before the break is left out of the content, so CR LF and LF files give the same keys and
  // values.
  if (line.contentEnd > pos && content[line.contentEnd - 1] == '\r') line.contentEnd--;
  return true;
}

std::string PrivateProfile::lineBreak() const {
  // The first line's break sets the style of added lines; text with no line feed at all, empty
  // text included, gets CR LF.
  size_t lf = content.find('\n');
  if (lf == std::string::npos) return "\r\n";
  return (lf > 0 && content[lf - 1] == '\r') ? "\r\n" : "\n";
}

PrivateProfile::Location PrivateProfile::locate(const std::string& section, const std::string& key) const {
  Location at;
  bool inSection = false;
  Line l;
  // One pass that stops at the key, at the first header after the section, or at the end of the
  // text.
  for (size_t pos = 0; nextLine(pos, l); pos = l.next) {
    size_t b = l.begin, e = l.contentEnd;
    trim(content, b, e);
    size_t nb, ne;
    if (sectionName(content, b, e, nb, ne)) {
      // Only the first section of a name counts.
      if (inSection) break;
      if (sameName(content, nb, ne, section)) {
        inSection = at.sectionFound = true;
        // insertAt starts just after the header, so a key added to an empty section goes right
        // below it.
        at.insertAt = l.next;
      }
      continue;
    }
    if (!inSection) continue;
    // keyValue writes the key and value bounds for every key line it reads; only keyFound says
    // they belong to `key`.
    if (keyValue(content, b, e, at.keyBegin, at.keyEnd, at.valueBegin, at.valueEnd) &&
        sameName(content, at.keyBegin, at.keyEnd, key)) {
      at.keyFound = true;
      at.lineEnd = l.contentEnd;
      return at;
    }
    // Blank lines do not move insertAt, so a new key goes after the section's last non-blank line,
    // ahead of the blank lines before the next header.
    if (b != e) at.insertAt = l.next;
  }
  return at;
}

bool PrivateProfile::find(const std::string& section, const std::string& key, std::string& value) const {
  Location at = locate(section, key);
  if (!at.keyFound) return false;
  // The value comes out trimmed: "k =  v  " gives "v".
  value.assign(content, at.valueBegin, at.valueEnd - at.valueBegin);
  return true;
}

void PrivateProfile::set(const std::string& section, const std::string& key, const std::string& value) {
  const std::string br = lineBreak();
  Location at = locate(section, key);
  if (at.keyFound) {
    // The key keeps its spelling and indentation; the rest of its line is new.
    content.replace(at.keyEnd, at.lineEnd - at.keyEnd, "=" + value);
    return;
  }
  std::string entry = key + "=" + value + br;
  if (at.sectionFound) {
    // The header or the line before may be the last one, without a line break.
    if (at.insertAt == content.size() && !content.empty() && content.back() != '\n') entry = br + entry;
    content.insert(at.insertAt, entry);
    return;
  }
  // A missing section goes at the end, after one blank line unless the text is empty: "a=1"
  // becomes "a=1\r\n\r\n[s]\r\nk=v\r\n".
  if (!content.empty() && content.back() != '\n') content += br;
  if (!content.empty()) content += br;
  content += "[" + section + "]" + br + entry;
}

bool PrivateProfile::load(const std::string& path, std::string* reason) {
  // Cleared first, so a missing file or a failed load leaves an empty profile.
  content.clear();
  auto fail = [&](const std::string& why) {
    content.clear();
    if (reason) *reason = why;
    return false;
  };
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    // A missing file or folder is no error: the profile starts empty, and a later save creates the
    // file.
    if (errno == ENOENT || errno == ENOTDIR) return true;
    return fail(std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  // The size is checked here and again while reading, since the file may grow in between.
  if (uint64_t(st.st_size) > MAX_FILE_SIZE) return fail("larger than a settings file can be");
  PlatformFile file;
  if (!file.open(path, PlatformFile::READ)) return fail(file.errorText());
  char buf[4096];
  // read returns 0 both at the end and on a read error; errorText tells the two apart.
  for (size_t n; (n = file.read(buf, sizeof buf)) > 0;) {
    content.append(buf, n);
    if (content.size() > MAX_FILE_SIZE) return fail("larger than a settings file can be");
  }
  // Half a file written back would lose the rest of the player's settings.
  if (!file.errorText().empty()) return fail(file.errorText());
  return true;
}

bool PrivateProfile::save(const std::string& path, std::string* reason) const {
  // The text is written exactly as held, with its own line breaks.
  return PlatformFile::writeWholeFileAtomically(path, content.data(), content.size(), reason);
}

bool PrivateProfile::readString(const std::string& path, const std::string& section, const std::string& key,
                                std::string& value) {
  PrivateProfile profile;
  // Any load failure reads as a missing key, and its reason is dropped.
  return profile.load(path) && profile.find(section, key, value);
}

bool PrivateProfile::writeString(const std::string& path, const std::string& section, const std::string& key,
                                 const std::string& value, std::string* reason) {
  PrivateProfile profile;
  if (!profile.load(path, reason)) return false;
  std::string before = profile.content;
  profile.set(section, key, value);
  // Setting a value the file already holds writes nothing, so the file and its modification time
  // stay as they were.
  if (profile.content == before) return true;
  return profile.save(path, reason);
}
