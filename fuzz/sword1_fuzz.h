// The Broken Sword 1 fuzz targets' game: the test builder's folder in the scratch folder, made
// once, and message boxes that wait for nobody.
#ifndef FUZZ_SWORD1_FUZZ_H
#define FUZZ_SWORD1_FUZZ_H

#include "fuzz_support.h"
#include "support/sword1/sword1_data.h"
#include "sword1/message.h"

inline void sword1FuzzGame() {
	static const bool written = [] {
		Sword1Data::standardGame().write(FuzzSupport::scratchDir(), Sword1Data::kFullGame);
		Sword1::messageBoxHook = [](const char *) {};
		return true;
	}();
	(void)written;
}

#endif
