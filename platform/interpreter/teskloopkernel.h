#pragma once
// A loop made only of quick steps and what joins them, compiled once into a
// routine over doubles: its variables, the values it keeps on the stack, its
// temporaries and its constants are registers, so that a round costs a few
// operations on numbers with one check per result, and its step budget is
// checked with one comparison per step.

#include <cstdint>
#include <vector>

namespace tesk {

class Value;
struct Program;

// One operation of a loop routine; `code` is its form and operator in one.
struct KernelOp {
    std::uint8_t code = 0;
    std::uint8_t steps = 0;   // steps it completes (a test, a statement that begins one)
    std::uint8_t handler = 0; // the code that runs it
    std::uint8_t jumps = 0;   // a statement done: it goes on at next, not at the one after it
    std::uint16_t x = 0;      // operand registers
    std::uint16_t y = 0;
    std::uint16_t dst = 0;  // the result's register
    std::uint16_t dst2 = 0; // a second place for it (the stack), else the scratch register
    int next = 0;           // a jump's operation to go on at
    int other = 0;          // a test's next when it fails
    int origin = 0;         // the instruction it stands for: where the general path takes over
    int depth = 0;          // values kept on the stack there, the loop's own value first
};

struct LoopKernel {
    std::vector<KernelOp> ops;     // the loop's test first
    std::vector<int> varSlots;     // the slot of each variable register
    std::vector<bool> varWritten;  // whether the routine assigns it
    std::vector<double> constants; // of the constant registers; NaN: the empty value
};

// Where a loop routine stopped.
struct KernelRun {
    int next = 0;  // the instruction to go on at
    int steps = 0; // steps done: none when it did nothing at all
    int last = -1; // the instruction whose statement ran last
};

// Compiles the loop routine of every loop whose test, body and step are only
// quick steps and their joins, and marks its test with it (the test's c is
// its index + 1).
void BuildLoopKernels(Program& p);

// Runs rounds of the loop whose test is the kernel's first operation,
// from `sp` (the loop's value right below it), for at most `most` steps, while
// the variables hold numbers whose results are finite. On
// anything else it stops where the general path must decide, with the
// variables and the stack written back.
KernelRun RunLoopKernel(const LoopKernel& k, Value* vars, Value*& sp, int most);

} // namespace tesk
