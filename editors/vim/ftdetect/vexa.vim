" VEXA assembly sources.
autocmd BufRead,BufNewFile *.vexa setfiletype vexa
