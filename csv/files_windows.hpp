// What decides the Windows folder walk, on its own: wine cannot make a junction to try.
#pragma once

namespace csv_windows {

// Whether an entry with these attributes is a folder to walk: a folder, and no link (a
// reparse point: a junction, or a folder's symbolic link), so that a link back up the
// tree cannot make the walk loop.
bool is_walked_folder(unsigned long attributes);

} // namespace csv_windows
