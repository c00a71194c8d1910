// Calls into the effect the way 32-bit hosts built with other compilers do:
// they keep the stack aligned to 4 bytes only, while GCC code assumes 16 at
// every entry, so a module that does not realign faults on its first aligned
// SSE access to the stack. Successive calls enter with the stack 4, 8, 12 and
// 0 bytes off the 16-byte boundary. Host thread.
#include <bit>
#include <cstdint>

#include "effect_calls.h"

extern "C" {
// One routine under two names: the callee leaves an integer result in eax and
// a float result on the x87 stack, and the caller's declaration says which to
// read. Arguments are cdecl words, copied in order.
intptr_t callWithMisalignedStack(const void* function, const uint32_t* arguments, int32_t count,
                                 int32_t misalignment);
float callWithMisalignedStackFloat(const void* function, const uint32_t* arguments, int32_t count,
                                   int32_t misalignment);
}

// esp before the call = (16-byte boundary below the arguments) - misalignment.
asm(R"(
    .text
    .globl _callWithMisalignedStack
    .globl _callWithMisalignedStackFloat
_callWithMisalignedStack:
_callWithMisalignedStackFloat:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    pushl %edi
    movl 12(%ebp), %esi
    movl 16(%ebp), %ecx
    leal 0(,%ecx,4), %edi
    subl %edi, %esp
    subl $16, %esp
    andl $-16, %esp
    subl 20(%ebp), %esp
    xorl %edi, %edi
1:
    cmpl %ecx, %edi
    jge 2f
    movl (%esi,%edi,4), %edx
    movl %edx, (%esp,%edi,4)
    incl %edi
    jmp 1b
2:
    call *8(%ebp)
    leal -8(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebp
    ret
)");

namespace {

int32_t callCount = 0;

int32_t nextMisalignment() {
    constexpr int32_t kOffsets[] = {4, 8, 12, 0};
    return kOffsets[callCount++ % 4];
}

uint32_t word(const void* pointer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}
uint32_t word(int32_t value) { return static_cast<uint32_t>(value); }
uint32_t word(float value) { return std::bit_cast<uint32_t>(value); }

}  // namespace

namespace effect_calls {

AEffect* createEffect(EntryPoint entry, audioMasterCallback audioMaster) {
    const uint32_t arguments[] = {word(reinterpret_cast<const void*>(audioMaster))};
    return reinterpret_cast<AEffect*>(callWithMisalignedStack(reinterpret_cast<const void*>(entry),
                                                              arguments, 1, nextMisalignment()));
}

intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                  float opt) {
    const uint32_t arguments[] = {word(effect), word(opcode),
                                  word(index),  word(static_cast<int32_t>(value)),
                                  word(ptr),    word(opt)};
    return callWithMisalignedStack(reinterpret_cast<const void*>(effect->dispatcher), arguments, 6,
                                   nextMisalignment());
}

void processReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames) {
    const uint32_t arguments[] = {word(effect), word(inputs), word(outputs), word(frames)};
    callWithMisalignedStack(reinterpret_cast<const void*>(effect->processReplacing), arguments, 4,
                            nextMisalignment());
}

void setParameter(AEffect* effect, int32_t index, float value) {
    const uint32_t arguments[] = {word(effect), word(index), word(value)};
    callWithMisalignedStack(reinterpret_cast<const void*>(effect->setParameter), arguments, 3,
                            nextMisalignment());
}

float getParameter(AEffect* effect, int32_t index) {
    const uint32_t arguments[] = {word(effect), word(index)};
    return callWithMisalignedStackFloat(reinterpret_cast<const void*>(effect->getParameter),
                                        arguments, 2, nextMisalignment());
}

}  // namespace effect_calls
