// The keyboard help texts of each game, page by page.
#ifndef SCUMM_HELP_H
#define SCUMM_HELP_H

#include "common/str.h"
#include "common/types.h"

namespace Scumm {

namespace ScummHelp {

enum { kRowsPerPage = 15 };

// The pages the game id has: 2, 3, 4 or 6.
int numPages(byte gameId);

// The title and 15 rows of page 1 to 6; rows past the page's last entry are empty. key and
// dsc receive new arrays of 15 texts (new[]), which the caller deletes. A page outside 1
// to 6 leaves the title alone and gives empty rows.
void updateStrings(byte gameId, byte version, int page, Common::String &title, Common::String *&key,
                   Common::String *&dsc);

} // End of namespace ScummHelp

} // End of namespace Scumm

#endif
