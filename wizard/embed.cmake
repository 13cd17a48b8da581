# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -P embed.cmake: the file's bytes as BuiltInBackground.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp "#include \"background.h\"\n\nconst unsigned char BuiltInBackground[] = {\n${bytes}\n};\nconst unsigned BuiltInBackgroundSize = ${size};\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
