/*
 * Builds an in-memory table of the interface files embedded in a GResource and answers request
 * paths from it. from_resource walks the resource tree recursively, stores each file's bytes under
 * its path relative to the root, and fails unless "/index.html" is present. resolve normalizes a
 * request path by decoding percent escapes, forcing one leading slash and dropping trailing
 * slashes. It then tries the path bare, with ".html", with "/index.html", and finally falls back
 * to "/index.html". The content type comes from the matched file's extension, compared
 * case-insensitively, with application/octet-stream as the default.
 */
#include "assets.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <utility>

namespace veltra::shell {
namespace {

// Returns -1 for anything that is not a hex digit, so normalize_request_path keeps that "%" as a
// literal character.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct ExtensionType {
  std::string_view extension;
  std::string_view content_type;
};

// Extensions are compared after lower-casing, so every entry here must be lower-case and include
// its dot.
constexpr std::array kContentTypes{
    ExtensionType{".html", "text/html"},        ExtensionType{".htm", "text/html"},
    ExtensionType{".js", "text/javascript"},    ExtensionType{".mjs", "text/javascript"},
    ExtensionType{".css", "text/css"},          ExtensionType{".png", "image/png"},
    ExtensionType{".svg", "image/svg+xml"},     ExtensionType{".jpg", "image/jpeg"},
    ExtensionType{".jpeg", "image/jpeg"},       ExtensionType{".webp", "image/webp"},
    ExtensionType{".gif", "image/gif"},         ExtensionType{".ico", "image/x-icon"},
    ExtensionType{".json", "application/json"}, ExtensionType{".map", "application/json"},
    ExtensionType{".woff2", "font/woff2"},      ExtensionType{".woff", "font/woff"},
    ExtensionType{".ttf", "font/ttf"},          ExtensionType{".txt", "text/plain"},
    ExtensionType{".wasm", "application/wasm"},
};

// Deleters for unique_ptr, so the GLib objects are released on every early return below.
struct BytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct StrvFree {
  void operator()(char** strv) const { g_strfreev(strv); }
};

// Walks `dir` (a resource path ending in "/") and adds its files under paths relative to `root`.
Status add_resource_dir(GResource* resource, const std::string& root, const std::string& dir,
                        AssetTable& table) {
  GError* raw_error = nullptr;
  std::unique_ptr<char*, StrvFree> children(g_resource_enumerate_children(
      resource, dir.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &raw_error));
  std::unique_ptr<GError, ErrorFree> error(raw_error);
  if (!children) return fail("cannot list the embedded files in " + dir + ": " + error->message);

  for (char** child = children.get(); *child; ++child) {
    const std::string path = dir + *child;
    // Subdirectory names end in "/", so recursing with `path` keeps the rule that `dir` ends in
    // "/". For example, dir "/com/veltra/app/ui/" with child "assets/" recurses into
    // "/com/veltra/app/ui/assets/".
    if (path.back() == '/') {
      if (auto status = add_resource_dir(resource, root, path, table); !status) return status;
      continue;
    }
    raw_error = nullptr;
    // Uncompressed resources hand out their bytes in place: the data stays valid as long as
    // the program's image, so the table can point at it after the GBytes is released.
    std::unique_ptr<GBytes, BytesUnref> bytes(
        g_resource_lookup_data(resource, path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &raw_error));
    // Takes ownership of this lookup's error, so its message is available when `bytes` is null.
    error.reset(raw_error);
    if (!bytes) return fail("cannot read the embedded file " + path + ": " + error->message);
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes.get(), &size));
    // `root` ends in "/", so cutting one character short keeps that slash as the leading "/". For
    // example, root "/com/veltra/app/ui/" and path "/com/veltra/app/ui/assets/a.js" give
    // "/assets/a.js".
    table.add(path.substr(root.size() - 1), FileBytes(data, size));
  }
  return ok();
}

}  // namespace

void AssetTable::add(std::string path, FileBytes bytes) {
  // Adding a path that is already present replaces its bytes.
  files_.insert_or_assign(std::move(path), bytes);
}

// The transparent comparator lets a string_view be looked up without building a std::string.
bool AssetTable::contains(std::string_view path) const { return files_.find(path) != files_.end(); }

std::optional<ServedFile> AssetTable::resolve(std::string_view request_path) const {
  const std::string path = normalize_request_path(request_path);
  // The first match wins. For "/settings" the candidates are "/settings", "/settings.html",
  // "/settings/index.html" and then "/index.html". The root normalizes to "", so its third
  // candidate is "/index.html".
  for (const std::string& candidate :
       {path, path + ".html", path + "/index.html", std::string("/index.html")}) {
    if (const auto found = files_.find(candidate); found != files_.end()) {
      // The content type follows the matched candidate, not the request, so "/settings" served as
      // "/settings.html" is text/html.
      return ServedFile{candidate, found->second, content_type_for(candidate)};
    }
  }
  return std::nullopt;
}

Result<AssetTable> AssetTable::from_resource(GResource* resource, std::string_view root) {
  if (resource == nullptr) return fail("the interface files are missing from the program");
  std::string dir(root);
  // The trailing slash lets child names be appended directly, and lets the relative-path cut keep
  // a leading "/".
  if (dir.empty() || dir.back() != '/') dir += '/';
  AssetTable table;
  // At the top level the root and the directory being walked are the same path.
  if (auto status = add_resource_dir(resource, dir, dir, table); !status)
    return fail(status.error());
  // resolve's final fallback depends on this file, so a table without it is refused here.
  if (!table.contains("/index.html")) return fail("the embedded interface has no index.html");
  return table;
}

std::string normalize_request_path(std::string_view request_path) {
  std::string decoded;
  decoded.reserve(request_path.size() + 1);
  for (std::size_t i = 0; i < request_path.size(); ++i) {
    const char c = request_path[i];
    // Only a complete escape with two hex digits is decoded. A truncated "%4" at the end, or
    // "%zz", is copied as it stands. A decoded "%2F" becomes a real "/".
    if (c == '%' && i + 2 < request_path.size()) {
      const int high = hex_value(request_path[i + 1]);
      const int low = hex_value(request_path[i + 2]);
      if (high >= 0 && low >= 0) {
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    decoded += c;
  }
  // For example, "docs/" becomes "/docs/" and then "/docs", and "//" becomes "/" and is then
  // cleared.
  if (decoded.empty() || decoded.front() != '/') decoded.insert(decoded.begin(), '/');
  while (decoded.size() > 1 && decoded.back() == '/') decoded.pop_back();
  if (decoded == "/") decoded.clear();  // the root: "" + "/index.html" names the root document
  return decoded;
}

std::string_view content_type_for(std::string_view path) {
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  // A dot that comes before the last slash belongs to a directory name, so "/v1.2/readme" gets
  // application/octet-stream.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  // The extension keeps its dot and is lower-cased, so ".PNG" matches ".png".
  std::string extension(path.substr(dot));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& entry : kContentTypes) {
    if (entry.extension == extension) return entry.content_type;
  }
  return "application/octet-stream";
}

}  // namespace veltra::shell
