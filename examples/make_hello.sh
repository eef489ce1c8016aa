#!/bin/sh
# Writes HELLO.COM, the example program, byte for byte; HELLO.txt explains
# every byte. Run it from any directory: the file lands beside this script.
set -eu
cd "$(dirname "$0")"
# mov ah,09h / mov dx,010Ch / int 21h / mov ax,4C00h / int 21h
# then the greeting, CR LF, and the "$" that ends a function 09h string.
printf '\264\011\272\014\001\315\041\270\000\114\315\041' > HELLO.COM
printf 'Hello, DOS world!\r\n$' >> HELLO.COM
