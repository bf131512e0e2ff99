// Path helpers of the run time: _splitpath and _searchenv.
#include <cstring>
#include <string>

#include "dos/pc.h"
#include "dos/resolve.h"
#include "host/ascii.h"

using namespace win16::dos;

namespace {

// Cuts part to fit size, terminator included; a null out means the caller does not want it. An
// empty part may have a null data pointer, hence the test before memcpy.
void CopyPart(char *out, size_t size, std::string_view part) {
  if (!out) return;
  size_t len = std::min(part.size(), size - 1);
  if (len) std::memcpy(out, part.data(), len);
  out[len] = '\0';
}

std::string EnvValue(const Pc &pc, const char *name) {
  size_t nameLen = std::strlen(name);
  // Steps from string to string until the empty one that ends the block. For PATH, "PATH=C:\DOS"
  // has its '=' at index 4 and the value starts at 5; the '=' test keeps PATH from matching PATHS.
  for (const char *at = pc.environment.c_str(); *at; at += std::strlen(at) + 1) {
    if (win16::ascii::CompareNoCase(at, name, nameLen) == 0 && at[nameLen] == '=') return at + nameLen + 1;
  }
  return {};
}

// The full DOS path of an existing file, or "".
std::string Existing(Pc &pc, const std::string &path) {
  Target target;
  // A path over kMaxPath characters counts as not found, without a lookup.
  if (path.size() > kMaxPath || Locate(pc, path.c_str(), false, target) != 0) return {};
  if (!target.fExists || target.IsDir()) return {};
  return target.path.Text();
}

}  // namespace

void _splitpath(const char *path, char *drive, char *dir, char *fname, char *ext) {
  std::string_view rest = path ? path : "";
  std::string_view drivePart;
  if (rest.size() >= 2 && rest[1] == ':') {
    drivePart = rest.substr(0, 2);
    rest.remove_prefix(2);
  }
  size_t lastSep = rest.find_last_of("\\/");
  std::string_view dirPart = lastSep == std::string_view::npos ? std::string_view() : rest.substr(0, lastSep + 1);
  std::string_view name = lastSep == std::string_view::npos ? rest : rest.substr(lastSep + 1);
  // The dot is sought after the last separator, so "A.B\C" has no extension, and from the right,
  // so "A.B.C" splits into "A.B" and ".C".
  size_t dot = name.rfind('.');
  std::string_view fnamePart = dot == std::string_view::npos ? name : name.substr(0, dot);
  std::string_view extPart = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  CopyPart(drive, _MAX_DRIVE, drivePart);
  CopyPart(dir, _MAX_DIR, dirPart);
  CopyPart(fname, _MAX_FNAME, fnamePart);
  CopyPart(ext, _MAX_EXT, extPart);
}

void _searchenv(const char *filename, const char *varname, char *pathname) {
  if (!pathname) return;
  pathname[0] = '\0';
  Pc *pc = Pc::Get();
  if (!pc || !filename || !*filename) return;
  std::string found = Existing(*pc, filename);
  std::string dirs = varname ? EnvValue(*pc, varname) : std::string();
  // "C:\A;;C:\B" moves at through 0, 5, 6 and 10, and the empty item in the middle is skipped; the
  // first hit ends the search.
  for (size_t at = 0; found.empty() && at < dirs.size();) {
    size_t semi = dirs.find(';', at);
    std::string dir = dirs.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
    at = semi == std::string::npos ? dirs.size() : semi + 1;
    if (dir.empty()) continue;
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    found = Existing(*pc, dir + filename);
  }
  CopyPart(pathname, _MAX_PATH, found);
}
