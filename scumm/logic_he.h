// The game logic modules of the later HE games: native helpers the scripts call by operation
// number for 3-D camera work, shape rotation and field projection.
#ifndef SCUMM_LOGIC_HE_H
#define SCUMM_LOGIC_HE_H

#include "common/types.h"

namespace Scumm {

class ScummEngine_v90he;

// The plain module: every operation only prints a debug line and answers 1.
class LogicHE {
public:
	explicit LogicHE(ScummEngine_v90he *vm);
	virtual ~LogicHE();

	// The module's version, stored into VAR_U32_VERSION; 1 for every module.
	virtual int versionID();
	// Runs operation op on numArgs arguments; the value the script may push. Arguments the
	// operation needs beyond numArgs read as 0.
	virtual int32 dispatch(int op, int numArgs, const int32 *args);

	// The scratch state of the modules: 550 integers (the race camera keeps single floats
	// in 516..532) and 30 doubles (the race module's three 3x3 rotation matrices).
	enum { kWorkInts = 550, kWorkDoubles = 30 };
	int32 *_workInts;
	double *_workDoubles;
	ScummEngine_v90he *_vm;

	// Cell (row, column) of the array through VAR_U32_ARRAY_UNK (variable 116).
	int32 readArrayCell(int array, int row, int column);
	void writeArrayCell(int array, int row, int column, int32 value);
	// Global variable var = value.
	void writeScummVar(int var, int32 value);

	// Truncation toward zero, saturated to the 32-bit range; NaN gives 0.
	static int32 toInt(double value);
	// value + 0.5, then as toInt.
	static int32 roundToInt(double value);

protected:
	// The debug line of the plain module.
	void printDispatch(int op, int numArgs, const int32 *args);
};

// Freddi Fish's, Pajama Sam's and Putt-Putt's One-Stop Fun Shop: rotating and scaling a
// four-point shape kept in a script array.
class LogicHEfunshop : public LogicHE {
public:
	explicit LogicHEfunshop(ScummEngine_v90he *vm);
	int32 dispatch(int op, int numArgs, const int32 *args) override;

	// Rotates the shape in array a[0] by a[1] degrees about its diagonals' crossing.
	void op_1004(const int32 *a);
	// Scales the shape in array a[0] by 1 + a[1] % in x and 1 + a[2] % in y.
	void op_1005(const int32 *a);

	// Where segments (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4) cross, rounded to integers:
	// 0 they do not, 1 in (x, y), 2 they are collinear. 32-bit wrapping arithmetic.
	static int checkShape(int32 x1, int32 y1, int32 x2, int32 y2, int32 x3, int32 y3, int32 x4, int32 y4,
	                      int32 &x, int32 &y);
};

// Putt-Putt Enters the Race: the 3-D camera and its projection.
class LogicHErace : public LogicHE {
public:
	explicit LogicHErace(ScummEngine_v90he *vm);
	int32 dispatch(int op, int numArgs, const int32 *args) override;

	// Camera entries of _workInts, each a single float.
	enum {
		kCamX = 516, kCamY, kCamZ, kPitch, kYaw, kRoll, kViewH, kViewV, kScreenW, kScreenH,
		kDegPerPixelH, kDegPerPixelV, kViewLow, kViewHigh, kGroundHigh, kGroundLow, kScale
	};
	float getFloat(int entry) const;
	void setFloat(int entry, float value);

	// The rotation matrix of an angle in degrees: pitch into _workDoubles 0..8, yaw 9..17,
	// roll 18..26, row by row.
	void buildPitchMatrix(double degrees);
	void buildYawMatrix(double degrees);
	void buildRollMatrix(double degrees);

private:
	int32 op_1003(const int32 *a);
	int32 op_1004(const int32 *a);
	int32 op_1100(const int32 *a);
	int32 op_1101(const int32 *a);
	int32 op_1102(const int32 *a);
	int32 op_1103(const int32 *a);
	int32 op_1110();
	int32 op_1120(const int32 *a);
	int32 op_1130(const int32 *a);
	int32 op_1140(const int32 *a);
};

// Backyard Football: projections between the field and the screen and ball geometry.
class LogicHEfootball : public LogicHE {
public:
	explicit LogicHEfootball(ScummEngine_v90he *vm);
	int32 dispatch(int op, int numArgs, const int32 *args) override;

private:
	int32 op_1004(const int32 *a);
	int32 op_1006(const int32 *a);
	int32 op_1007(const int32 *a);
	int32 op_1010(const int32 *a);
	int32 op_1022(const int32 *a);
	int32 op_1023(const int32 *a);
	int32 op_1024();
};

// The module of the engine's game: race, fun shop, football, else the plain one.
LogicHE *makeLogicHE(ScummEngine_v90he *vm);

} // End of namespace Scumm

#endif
