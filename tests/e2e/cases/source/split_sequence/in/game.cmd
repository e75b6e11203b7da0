! cmd
#OPTIONS -
