/*
 * Trims a view of the path, then lower-cases a copy. The directories must go first: in
 * "/opt/v1.2/Fit" the first dot belongs to a directory.
 */
#include "app/app_title.h"

namespace fit {

std::string ApplicationTitle(std::string_view executablePath) {
  std::string_view name = executablePath;
  if (auto slash = name.find_last_of('/'); slash != std::string_view::npos)
    name.remove_prefix(slash + 1);
  if (auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  std::string title(name);
  for (std::size_t i = 1; i < title.size(); ++i) {
    if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] - 'A' + 'a');
  }
  return title;
}

}  // namespace fit
