" Syntax of VEXA assembly for the MIPS R3000A: upper-case mnemonics,
" lower-case registers and directives, hexadecimal numbers, labels, texts
" and ';' or '#' comments.
if exists('b:current_syntax')
  finish
endif
syntax case match

syntax keyword vexaInstruction BEQ BNE BLEZ BGTZ ADDI ADDIU SLTI SLTIU ANDI ORI XORI LUI ADD ADDU J JAL
syntax keyword vexaInstruction LB LH LW LBU LHU LWR LWL SB SH SWL SW SWR SLL SRL SRA SLLV SRLV SRAV
syntax keyword vexaInstruction AND OR XOR NOR SLT SLTU NOOP SUB SUBU JR JALR BLTZ BGEZ BLTZAL BGEZAL
syntax keyword vexaInstruction MFHI MTHI MFLO MTLO MULT MULTU DIV DIVU COP2 MFC2 CFC2 MTC2 CTC2 LWC2 SWC2
syntax keyword vexaInstruction MFC0 MTC0 SYSCALL BREAK TLBR TLBWI TLBWR TLBP RFE
syntax keyword vexaPseudo LA SUBI SUBIU LI LZR LONE INC INCU DEC DECU COPY MULD DIVD NEG NEGU NOT GETB GETW
syntax keyword vexaPseudo FINV LMAX SREG LREG SRET LRET RET SZB SZH SZW SPU SPD SPSU SPSD CALR BEQZ BNEZ SKIP SKIR

syntax keyword vexaRegister zr at v0 v1 a0 a1 a2 a3 t0 t1 t2 t3 t4 t5 t6 t7
syntax keyword vexaRegister s0 s1 s2 s3 s4 s5 s6 s7 t8 t9 k0 k1 gp sp fp ra

syntax keyword vexaDirective const faddr byte word dword ptci ptcb ptcw ptcd ptcm ptcs ptcf string get_adr
syntax keyword vexaDirective code_start variables code_limit variables_limit file_index user_info binc
syntax keyword vexaWord default shared

" Hexadecimal only: an optional 0x, an optional '-', up to 8 digits.
syntax match vexaNumber /\<\(0x\)\=-\=\x\{1,8}\>/
syntax match vexaNumber /@\(0x\)\=-\=\x\{1,8}\>/
syntax match vexaHalf /\<\k\+_\(lo\|hi\|hd\)\>/ contains=vexaHalfSuffix
syntax match vexaHalfSuffix /_\(lo\|hi\|hd\)\>/ contained
syntax match vexaLabel /^\s*\k\+:/
syntax region vexaText start=/"/ end=/"/ oneline
syntax match vexaComment /[;#].*$/ contains=@Spell

highlight default link vexaInstruction Statement
highlight default link vexaPseudo Macro
highlight default link vexaRegister Identifier
highlight default link vexaDirective PreProc
highlight default link vexaWord Keyword
highlight default link vexaNumber Number
highlight default link vexaHalfSuffix Special
highlight default link vexaLabel Label
highlight default link vexaText String
highlight default link vexaComment Comment

let b:current_syntax = 'vexa'
