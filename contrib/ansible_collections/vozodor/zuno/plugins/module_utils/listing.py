# -*- coding: utf-8 -*-
# Copyright (c) 2026, The vozodor developers
# MIT License (see LICENSE in this collection)
# SPDX-License-Identifier: MIT
#
# Written by scripts/collection-files from `vozodorctl keys --json`; not to be edited by hand.

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import json

# The keys, colours, code pages and range of --wait of the companion.
LISTING = json.loads(r'''
{
  "keys": [
    {
      "key": "users_listed",
      "type": "integer",
      "about": "Users listed",
      "range": "1..99",
      "in_walk": true,
      "in_code_page": false,
      "minimum": 1,
      "maximum": 99,
      "holds": {
        "minimum": -32768,
        "maximum": 32767
      }
    },
    {
      "key": "points_per_kb_up",
      "type": "real",
      "about": "Points given for each KB uploaded",
      "range": "0.0..100.0",
      "in_walk": true,
      "in_code_page": false,
      "minimum": 0.0,
      "maximum": 100.0
    },
    {
      "key": "points_per_kb_down",
      "type": "real",
      "about": "Points taken for each KB downloaded",
      "range": "-100.0..0.0",
      "in_walk": true,
      "in_code_page": false,
      "minimum": -100.0,
      "maximum": 0.0
    },
    {
      "key": "points_per_call",
      "type": "real",
      "about": "Points given for each call to BBS",
      "range": "0.0..100.0",
      "in_walk": true,
      "in_code_page": false,
      "minimum": 0.0,
      "maximum": 100.0
    },
    {
      "key": "points_per_file_up",
      "type": "real",
      "about": "Points given for each file uploaded",
      "range": "0.0..100.0",
      "in_walk": true,
      "in_code_page": false,
      "minimum": 0.0,
      "maximum": 100.0
    },
    {
      "key": "points_per_file_down",
      "type": "real",
      "about": "Points taken for each file downloaded",
      "range": "-100.0..0.0",
      "in_walk": true,
      "in_code_page": false,
      "minimum": -100.0,
      "maximum": 0.0
    },
    {
      "key": "points_per_message",
      "type": "real",
      "about": "Points given for each written message",
      "range": "0.0..100.0",
      "in_walk": true,
      "in_code_page": false,
      "minimum": 0.0,
      "maximum": 100.0
    },
    {
      "key": "user_file_path",
      "type": "text",
      "about": "BBBS user file",
      "range": "at most 199 characters",
      "in_walk": true,
      "in_code_page": false,
      "longest": 199,
      "bytes": 200
    },
    {
      "key": "bulletin_path",
      "type": "text",
      "about": "Bulletin name",
      "range": "at most 199 characters",
      "in_walk": true,
      "in_code_page": false,
      "longest": 199,
      "bytes": 200
    },
    {
      "key": "row_colours.fup",
      "type": "colour",
      "about": "The colour of the FUP row",
      "range": "1..31 or a name",
      "in_walk": true,
      "in_code_page": false,
      "minimum": 1,
      "maximum": 31
    },
    {
      "key": "row_colours.fdown",
      "type": "colour",
      "about": "The colour of the FDOWN row",
      "range": "1..31 or a name",
      "in_walk": true,
      "in_code_page": false,
      "minimum": 1,
      "maximum": 31
    },
    {
      "key": "row_colours.bup",
      "type": "colour",
      "about": "The colour of the BUP row",
      "range": "1..31 or a name",
      "in_walk": true,
      "in_code_page": false,
      "minimum": 1,
      "maximum": 31
    },
    {
      "key": "row_colours.bdown",
      "type": "colour",
      "about": "The colour of the BDOWN row",
      "range": "1..31 or a name",
      "in_walk": true,
      "in_code_page": false,
      "minimum": 1,
      "maximum": 31
    },
    {
      "key": "row_colours.calls",
      "type": "colour",
      "about": "The colour of the CALLS row",
      "range": "1..31 or a name",
      "in_walk": true,
      "in_code_page": false,
      "minimum": 1,
      "maximum": 31
    },
    {
      "key": "row_colours.msg",
      "type": "colour",
      "about": "The colour of the MSG row",
      "range": "1..31 or a name",
      "in_walk": true,
      "in_code_page": false,
      "minimum": 1,
      "maximum": 31
    },
    {
      "key": "row_colours.name",
      "type": "colour",
      "about": "The colour of the NAME row",
      "range": "1..31 or a name",
      "in_walk": true,
      "in_code_page": false,
      "minimum": 1,
      "maximum": 31
    },
    {
      "key": "row_colours.rank",
      "type": "colour",
      "about": "The colour of the RANK row",
      "range": "1..31 or a name",
      "in_walk": true,
      "in_code_page": false,
      "minimum": 1,
      "maximum": 31
    },
    {
      "key": "row_colours.line",
      "type": "colour",
      "about": "The colour of the LINE row",
      "range": "1..31 or a name",
      "in_walk": true,
      "in_code_page": false,
      "minimum": 1,
      "maximum": 31
    },
    {
      "key": "row_colours.points",
      "type": "colour",
      "about": "The colour of the POINTS row",
      "range": "1..31 or a name",
      "in_walk": true,
      "in_code_page": false,
      "minimum": 1,
      "maximum": 31
    },
    {
      "key": "row_colours.end",
      "type": "colour",
      "about": "The colour of the END row",
      "range": "1..31 or a name",
      "in_walk": true,
      "in_code_page": false,
      "minimum": 1,
      "maximum": 31
    },
    {
      "key": "excluded_names.1",
      "type": "text",
      "about": "Excluded user name 1",
      "range": "at most 30 characters",
      "in_walk": false,
      "in_code_page": true,
      "longest": 30,
      "bytes": 32
    },
    {
      "key": "excluded_names.2",
      "type": "text",
      "about": "Excluded user name 2",
      "range": "at most 30 characters",
      "in_walk": false,
      "in_code_page": true,
      "longest": 30,
      "bytes": 32
    },
    {
      "key": "excluded_names.3",
      "type": "text",
      "about": "Excluded user name 3",
      "range": "at most 30 characters",
      "in_walk": false,
      "in_code_page": true,
      "longest": 30,
      "bytes": 32
    },
    {
      "key": "excluded_names.4",
      "type": "text",
      "about": "Excluded user name 4",
      "range": "at most 30 characters",
      "in_walk": false,
      "in_code_page": true,
      "longest": 30,
      "bytes": 32
    },
    {
      "key": "excluded_names.5",
      "type": "text",
      "about": "Excluded user name 5",
      "range": "at most 30 characters",
      "in_walk": false,
      "in_code_page": true,
      "longest": 30,
      "bytes": 32
    }
  ],
  "colours": [
    {
      "number": 1,
      "name": "blue"
    },
    {
      "number": 2,
      "name": "green"
    },
    {
      "number": 3,
      "name": "cyan"
    },
    {
      "number": 4,
      "name": "red"
    },
    {
      "number": 5,
      "name": "magenta"
    },
    {
      "number": 6,
      "name": "yellow"
    },
    {
      "number": 7,
      "name": "white"
    },
    {
      "number": 8,
      "name": "bold-black"
    },
    {
      "number": 9,
      "name": "bold-blue"
    },
    {
      "number": 10,
      "name": "bold-green"
    },
    {
      "number": 11,
      "name": "bold-cyan"
    },
    {
      "number": 12,
      "name": "bold-red"
    },
    {
      "number": 13,
      "name": "bold-magenta"
    },
    {
      "number": 14,
      "name": "bold-yellow"
    },
    {
      "number": 15,
      "name": "bold-white"
    },
    {
      "number": 16,
      "name": "blink-blue"
    },
    {
      "number": 17,
      "name": "blink-green"
    },
    {
      "number": 18,
      "name": "blink-cyan"
    },
    {
      "number": 19,
      "name": "blink-red"
    },
    {
      "number": 20,
      "name": "blink-magenta"
    },
    {
      "number": 21,
      "name": "blink-yellow"
    },
    {
      "number": 22,
      "name": "blink-white"
    },
    {
      "number": 23,
      "name": "bold-blink-black"
    },
    {
      "number": 24,
      "name": "bold-blink-blue"
    },
    {
      "number": 25,
      "name": "bold-blink-green"
    },
    {
      "number": 26,
      "name": "bold-blink-cyan"
    },
    {
      "number": 27,
      "name": "bold-blink-red"
    },
    {
      "number": 28,
      "name": "bold-blink-magenta"
    },
    {
      "number": 29,
      "name": "bold-blink-yellow"
    },
    {
      "number": 30,
      "name": "bold-blink-white"
    },
    {
      "number": 31,
      "name": "none"
    }
  ],
  "charsets": [
    {
      "name": "raw",
      "about": "the bytes as they are, the default"
    },
    {
      "name": "cp437",
      "about": "DOS code page 437, most boards"
    },
    {
      "name": "cp850",
      "about": "DOS code page 850, Western Europe"
    },
    {
      "name": "latin1",
      "about": "ISO 8859-1"
    }
  ],
  "wait": {
    "minimum": 0,
    "maximum": 86400
  }
}
''')
