// Fuzz target: a message made of the input converted with its escape codes (version 5 and
// version 8 arguments, two-byte particles on and off), or a language bundle of The Dig or
// COMI made of the input, loaded and used to translate tagged lines.
// Links with: pellmar_scumm
#include "scumm/resource.h"
#include "scumm/scumm_v7.h"
#include "scumm_fuzz_engine.h"

#include <cstring>
#include <string>

namespace {

Scumm::ScummEngine *prepare(const char *gameid) {
	Scumm::ScummEngine *vm = ScummFuzz::makeEngine(gameid);
	Scumm::g_currentScummEngine = vm;
	vm->allocResTypeData(Scumm::rtString, 0, 8, "string", 0);
	vm->allocResTypeData(Scumm::rtVerb, 0, 8, "verb", 0);
	vm->_numVariables = 800;
	vm->_globalVars = new int32[800]();
	// The resources' ages begun, as the first block made begins them: else the first
	// input an engine takes would age them and the others not.
	vm->res._expireCounter = 0xFF;
	return vm;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Scumm::ScummEngine *engines[2] = {nullptr, nullptr};
	if (!engines[0]) {
		engines[0] = prepare("monkey2");
		engines[1] = prepare("comi");
	}
	if (size < 1 || size > 1 << 16)
		return 0;
	const int form = data[0];
	data++;
	size--;
	FuzzSupport::guarded([&] {
		if (form & 1) {
			// A bundle: Dig's or COMI's format, then lines looked up by tags from the input.
			Scumm::ScummEngine_v7 *vm = static_cast<Scumm::ScummEngine_v7 *>(engines[1]);
			Scumm::g_currentScummEngine = vm;
			vm->_gameId = form & 2 ? Scumm::GID_DIG : Scumm::GID_COMI;
			FuzzSupport::writeScratchFile(form & 2 ? "language.bnd" : "language.tab", data, size);
			vm->loadLanguageBundle();
			std::string probe((const char *)data, MIN<size_t>(size, 40));
			for (char &c : probe)
				if ((byte)c == 0xFF || !c)
					c = '/';
			byte out[432];
			vm->translateText((const byte *)probe.c_str(), out, sizeof(out));
			vm->translateText((const byte *)"/CATHPLAT.068/left \xFF\x04\x01\x00\x00\x00", out, sizeof(out));
			vm->_gameId = Scumm::GID_COMI;
			return;
		}
		Scumm::ScummEngine *vm = engines[(form >> 1) & 1];
		Scumm::g_currentScummEngine = vm;
		vm->_cjkMode = form & 4;
		byte *msg = vm->res.createResource(Scumm::rtString, 1, (uint32)size + 1);
		memcpy(msg, data, size);
		msg[size] = 0;
		byte *other = vm->res.createResource(Scumm::rtString, 2, (uint32)MIN<size_t>(size, 20) + 1);
		memcpy(other, data, MIN<size_t>(size, 20));
		other[MIN<size_t>(size, 20)] = 0;
		vm->_globalVars[1] = 2;
		// Indirect variables read their index from the running script: give them one.
		static const byte script[64] = {1, 0, 2, 0, 3, 0};
		vm->_scriptOrgPointer = vm->_scriptPointer = script;
		vm->_scriptCodeEnd = script + sizeof(script);
		vm->_lastCodePtr = nullptr;
		byte out[300];
		vm->convertMessageToString(msg, out, sizeof(out));
	});
	engines[0]->_cjkMode = engines[1]->_cjkMode = false;
	// The strings gone again, as before the first input: the next one's replace none.
	const FuzzSupport::UncountedScope uncounted;
	for (Scumm::ScummEngine *vm : engines) {
		vm->res.nukeResource(Scumm::rtString, 1);
		vm->res.nukeResource(Scumm::rtString, 2);
	}
	return 0;
}
