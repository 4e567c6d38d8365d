// Built Gobliiins scenes that a test pins and a benchmark measures alike.
#include "support/gob/gob_scenes.h"

namespace GobTest {

// Packs a one-script intro whose palette and sound are resources 0 and 1, the indexes palLoad and
// loadSound name, so their order must stay. The script draws the bands once, then loops on
// variable 30.
StkWriter bandsGame() {
	TotFile intro;
	intro.resourceTable = true;
	ResourceItem pal, sound;
	pal.data = testPalette6();
	Bytes samples(8000);
	// Forty samples make one period, so 8000 samples a second give 200 Hz.
	for (size_t i = 0; i < samples.size(); i++)
		samples[i] = (uint8_t)(i % 40 < 20 ? 0xE0 : 0x20);
	sound.data = soundResource(samples, 8000);
	intro.resources = {pal, sound};
	ScriptAssembler &s = intro.script;
	s.block([&] {
		s.cmd("palLoad").b(53).w(0);
		for (int band = 0; band < 10; band++)
			s.cmd("fillRect").w(21).v(num(band * 32)).v(num(0)).v(num(32)).v(num(200)).v(num(40 + band * 16));
		s.cmd("loadSound").v(num(0)).w(1);
		s.whileDo({var(30), op("<"), num(30000)}, [&] {
			s.ifThen({{var(30), op("%"), num(16)}, op("=="), num(0)},
			         [&] { s.cmd("playSound").v(num(0)).v(num(1)).v(num(0)); });
			s.assign(var(30), {var(30), op("+"), num(1)});
			// The left edge stops at 299, so the 20-pixel bar ends within 320.
			s.cmd("fillRect").w(21).v({var(30), op("%"), num(300)}).v(num(60)).v(num(20)).v(num(80))
			    .v({num(100), op("+"), {var(30), op("%"), num(50)}});
			s.cmd("keyFunc").w(50);
		});
	});
	StkWriter stk;
	stk.add("intro.tot", intro.build());
	return stk;
}

} // End of namespace GobTest
