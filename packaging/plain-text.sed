# mandoc marks bold and underlined letters by backspacing over them; plain text has no marks.
s/.\x08//g
