#pragma once
/* The register block of CallPellar, shared by the serial link library, the
 * link-check tool and the module. Each field holds a 32-bit register value
 * sign-extended; the fields are pointer-sized because a few calls carry an
 * address in SI, DI or BX, and addresses do not fit 32 bits on 64-bit Linux. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TPellarRegs {
    intptr_t AX;
    intptr_t BX;
    intptr_t CX;
    intptr_t DX;
    intptr_t SI;
    intptr_t DI;
} TPellarRegs;

typedef void (*CallPellarFn)(TPellarRegs* regs);

#ifdef __cplusplus
}
#endif
