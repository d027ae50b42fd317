// The interface files carried inside the program, and how a request path finds one of them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "veltra/result.hpp"

typedef struct _GResource GResource;

namespace veltra::shell {

/** Bytes that live as long as the program (they are part of its image). */
using FileBytes = std::span<const std::uint8_t>;

struct ServedFile {
  std::string path;
  FileBytes bytes;
  std::string_view content_type;
};

/** The embedded files by absolute path ("/index.html", "/assets/…"). */
class AssetTable {
 public:
  void add(std::string path, FileBytes bytes);
  bool contains(std::string_view path) const;
  std::size_t size() const { return files_.size(); }

  /**
   * The file a request path names: the path itself, then the path + ".html", then the path +
   * "/index.html", and finally "/index.html" for every path that names no file.
   */
  std::optional<ServedFile> resolve(std::string_view request_path) const;

  /** Every file below `root` inside `resource`, keyed by its path relative to `root`. */
  static Result<AssetTable> from_resource(GResource* resource, std::string_view root);

 private:
  std::map<std::string, FileBytes, std::less<>> files_;
};

/** A request path made canonical: percent escapes decoded, one leading "/", no trailing "/". */
std::string normalize_request_path(std::string_view request_path);

/** The content type served for a file, chosen by its extension. */
std::string_view content_type_for(std::string_view path);

inline bool is_html(std::string_view content_type) { return content_type == "text/html"; }

}  // namespace veltra::shell
