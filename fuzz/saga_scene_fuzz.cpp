// Fuzz target: a scene's resources: the scene table, its description, its resource list,
// its entry list and its strings, each from the same bytes in the byte order of bit 0.
// Links with: pellmar_saga
#include "fuzz_support.h"
#include "saga/saga.h"
#include "saga/scene.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	const bool bigEndian = data[0] & 1;
	const byte *bytes = data + 1;
	const size_t length = size - 1;
	FuzzSupport::guarded([&] {
		int count;
		free(Saga::parseSceneLUT(bytes, length, bigEndian, count));
		Saga::SceneDescription desc;
		Saga::parseSceneDescription(bytes, length, bigEndian, desc);
		size_t entries;
		free(Saga::parseResourceList(bytes, length, bigEndian, 100, entries));
		delete[] Saga::parseEntryList(bytes, length, bigEndian, count);
		Saga::StringList strings;
		Saga::loadStringList(strings, bytes, length, bigEndian);
		for (int i = 0; i < strings.stringsCount; i++)
			(void)strlen(strings.getString(i));
	});
	return 0;
}
