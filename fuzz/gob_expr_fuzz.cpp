// Fuzz target: the bytes read as a full expression, a value expression, a skipped
// expression and a variable reference.
// Links with: pellmar_gob
#include "gob_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzSupport::loadGobCode(data, size);
	FuzzSupport::guarded([] { Gob::parse_parseExpr(99, nullptr); });
	Gob::inter_execPos = Gob::game_totFileData;
	FuzzSupport::guarded([] { Gob::parse_parseValExpr(); });
	Gob::inter_execPos = Gob::game_totFileData;
	FuzzSupport::guarded([] { Gob::parse_skipExpr(99); });
	Gob::inter_execPos = Gob::game_totFileData;
	FuzzSupport::guarded([] { Gob::inter_storeResult(); });
	Gob::gob_resetState();
	return 0;
}
