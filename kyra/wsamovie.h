// Kyrandia WSA movies.
#ifndef KYRA_WSAMOVIE_H
#define KYRA_WSAMOVIE_H

#include "common/types.h"

namespace Kyra {

struct WSAMovieV1 {
	uint16 numFrames;
	uint16 width;
	uint16 height;
};

} // End of namespace Kyra

#endif
