file(READ ${IN} _text)
string(LENGTH "${_text}" _len)
set(_chunks "")
# Raw string literal; a script never contains the delimiter.
file(WRITE ${OUT} "// Generated from ${NAME}.rgs\nextern const char kRgs_${NAME}[];\nconst char kRgs_${NAME}[] = R\"rgs_(${_text})rgs_\";\n")
