// Broken Sword 2 test data: a small game whose scripts count, pause, pass an event and syncs
// between objects, fill the kill list and change the session.
#include "support/sword2/game.h"

#include "support/sword2/graphics.h"

namespace Sword2Data {

namespace {

// A level-0 script of the object's own that runs body once a cycle, for ever.
void everyCycle(ScriptObject &o, uint32_t self, void (*body)(Code &)) {
	// The loop has to become script 1, so o may hold one script at most on entry, its own script
	// 0. Scripts begun afterwards count from 2.
	o.runsOwnScript(self, 1);
	// script 0, the service script, does nothing unless given
	if (o.starts.empty()) {
		o.beginScript();
		o.code.end();
	}
	o.beginScript();
	const int loop = o.code.label();
	o.code.bind(loop);
	body(o.code);
	// The jump stands behind quit, so the next cycle resumes there and goes back to the body.
	o.code.quit().skipAlways(loop);
}

ScriptObject screenManager(uint32_t number, uint32_t runList) {
	ScriptObject sm;
	sm.beginScript();
	// Script 0 only registers the start point; the session change is left to script 1.
	sm.code.pushInt(1).pushString("Start " + std::to_string(number)).call("fnRegisterStartPoint", 2).end();
	sm.beginScript();
	sm.code.pushInt((int32_t)number).popGlobal(kVarScreenManager).pushInt((int32_t)runList).call("fnSetSession", 1).end();
	return sm;
}

ScriptObject counter(uint32_t self, int16_t var, int16_t serviceVar = -1) {
	ScriptObject o;
	if (serviceVar >= 0) {
		o.beginScript();
		o.code.pushInt(1).addGlobal(serviceVar).end();
	}
	o.runsOwnScript(self, 1);
	// Without a service variable script 0 is still needed, empty, or the loop would not be script
	// 1.
	if (o.starts.empty()) {
		o.beginScript();
		o.code.end();
	}
	o.beginScript();
	const int loop = o.code.label();
	o.code.bind(loop).pushInt(1).addGlobal(var).quit().skipAlways(loop);
	return o;
}

} // End of anonymous namespace

Game smallGame(Release release) {
	Game g;
	g.add(1, kGlobals, "globals", globalsPayload(kGameGlobals));

	// The player: fnPause on its logic record, then a count.
	ScriptObject player;
	// The logic record must come first, as kPlayerLogicOffset is 0; the graphic record follows at
	// 8 and the mega record at 20.
	player.addRecord(kLogicSize);
	player.addRecord(kGraphicSize);
	player.addRecord(kMegaSize);
	player.beginScript();
	player.code.pushInt(1).addGlobal(kVarPlayerService).end();
	everyCycle(player, 8, [](Code &c) {
		const int again = c.label();
		// This body jumps back to its own start, so the quit that everyCycle adds behind it is not
		// reached; the cycles pass inside fnPause.
		c.bind(again).saveMcodeStart().pushLocalAddr(kPlayerLogicOffset).pushInt(2).call("fnPause", 2);
		c.pushInt(1).addGlobal(kVarPlayerPauses).skipAlways(again);
	});
	g.addObject(8, "george", player);

	// All three screen managers go into each release; startup.inf below names the ones to list.
	g.addScreenManager(949, "sm_start", screenManager(949, kFirstRunList));
	g.addScreenManager(19, "sm_demo", screenManager(19, kFirstRunList));
	g.addScreenManager(kBootScreenManager, "sm_boot", screenManager(kBootScreenManager, kBootRunList));

	// 200 stands before 201, so with objects run in list order the sender compares a counter
	// already raised in this cycle.
	g.add(kFirstRunList, kRunList, "first", runListPayload({8, 200, 201, 202, 203}));
	g.add(kSecondRunList, kRunList, "second", runListPayload({8, 204}));
	g.add(kBootRunList, kRunList, "boot", runListPayload({8, 204}));

	g.addObject(200, "counter", counter(200, kVarCounter, kVarCounterService));

	ScriptObject sender;
	everyCycle(sender, 201, [](Code &c) {
		const int noEvent = c.label(), noSync = c.label(), noSession = c.label();
		// Three separate tests, each skipping to the next when false. The event and the session
		// change use == and happen once, while >= posts the sync again each cycle.
		c.pushGlobal(kVarCounter).pushInt(kEventCycle).op("==").skipOnFalse(noEvent);
		c.pushInt(202).pushInt(202 * 65536 + 3).call("fnSendEvent", 2);
		c.bind(noEvent).pushGlobal(kVarCounter).pushInt(kSyncFromCycle).op(">=").skipOnFalse(noSync);
		c.pushInt(202).pushInt(kSyncValue).call("fnSendSync", 2);
		c.bind(noSync).pushGlobal(kVarCounter).pushInt(kSessionChangeCycle).op("==").skipOnFalse(noSession);
		c.pushInt(kSecondRunList).call("fnSetSession", 1);
		// Bound at the very end, this label falls on the quit that everyCycle emits next, so every
		// path through the body reaches it.
		c.bind(noSession);
	});
	g.addObject(201, "sender", sender);

	ScriptObject receiver;
	everyCycle(receiver, 202, [](Code &c) {
		c.call("fnCheckForEvent", 0);
		// The sync is read from global 1 after the call, not from the stack.
		c.call("fnGetSync", 0).pushGlobal(1).popGlobal(kVarSyncSeen);
	});
	// An empty script that takes number 2, so that the event script gets the 3 which the sender's
	// event names.
	receiver.beginScript(); // 2
	receiver.code.end();
	receiver.beginScript(); // 3: the event
	receiver.code.pushGlobal(kVarCounter).popGlobal(kVarEventCycle).end();
	g.addObject(202, "receiver", receiver);

	ScriptObject killed;
	killed.runsOwnScript(203, 1);
	killed.beginScript();
	killed.code.end();
	killed.beginScript();
	{
		const int loop = killed.code.label();
		// The kill list call stands before the label, so it runs once and the loop only counts.
		killed.code.call("fnAddToKillList", 0).bind(loop).pushInt(1).addGlobal(kVarKilledCounter).quit().skipAlways(loop);
	}
	g.addObject(203, "killed", killed);

	g.addObject(204, "second", counter(204, kVarSecondSession));

	std::vector<std::pair<uint16_t, std::string>> prompt;
	for (int i = 0; i < 8; i++)
		prompt.push_back({(uint16_t)i, "Please insert CD " + std::to_string(i - 5)});
	g.add(kCdPromptRes, kText, "cd_prompt", textPayload(prompt));

	g.add(3258, kText, "messages", messagesPayload());
	// The normal pointer, the system bar's icons and the inventory object (with nothing).
	g.add(17, kMouse, "normal pointer", shapePayload(plainShape(16, 16, 8, 1, 1)));
	const uint32_t systemIcons[] = {344, 335, 366, 364, 342};
	for (int i = 0; i < 5; i++)
		g.add(systemIcons[i], kIcon, "system icon", iconPayload((uint8_t)(10 + i), (uint8_t)(20 + i)));
	ScriptObject inventory;
	inventory.beginScript();
	inventory.code.end();
	g.addObject(44, "inventory", inventory);
	g.add(341, kAnimation, "speech font", fontPayload());

	if (release == kDemoRelease)
		g.startupInf = "19\r\n";
	else
		g.startupInf = "949\r\n950\r\n";
	// The alternative release shares the full one's startup.inf and differs by this file alone.
	if (release == kAltRelease)
		g.files["r2ctlns.ocx"] = Bytes(16, 0);
	return g;
}

} // End of namespace Sword2Data
