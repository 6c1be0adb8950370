# -*- coding: utf-8 -*-
# Copyright (c) 2026, The vozodor developers
# MIT License (see LICENSE in this collection)
# SPDX-License-Identifier: MIT
#
# Written by scripts/collection-files from `vozodorctl keys --json`; not to be edited by hand.

from __future__ import absolute_import, division, print_function
__metaclass__ = type


class ModuleDocFragment(object):
    # The options and attributes of every module of the collection.
    DOCUMENTATION = r'''
attributes:
  action:
    support: none
  action_group:
    support: full
    membership:
    - vozodor.zuno.zuno
  async:
    support: full
  bypass_host_loop:
    support: none
options:
  path:
    description:
    - The configuration file on the managed host.
    type: path
    required: true
  charset:
    description:
    - 'The code page of the board''s user names, for the excluded names: C(raw) the bytes as they are,
      the default; C(cp437) DOS code page 437, most boards; C(cp850) DOS code page 850, Western Europe;
      C(latin1) ISO 8859-1.'
    - When not given, C(vozodorctl) follows C(VOZODOR_CHARSET) on the managed host, and without it takes
      the names' bytes as they are.
    type: str
    choices:
    - raw
    - cp437
    - cp850
    - latin1
  executable:
    description:
    - The C(vozodorctl) program on the managed host.
    - When not given, it is looked for on the C(PATH).
    type: path
    aliases:
    - vozodorctl
'''

    # The options of the modules that change the file.
    CHANGE = r'''
options:
  settings:
    description:
    - The settings to change, as in the document that C(vozodorctl export) writes. Only the keys given
      change; within I(settings.row_colours), only the slots given.
    - The engine judges each value's type and choices, and the module the editors' ranges and lengths
      (see I(allow_out_of_range)) and that a real is a finite number, before C(vozodorctl) runs; a value
      refused fails the task with one message that names its key, and nothing changed.
    - 'The forms of the document that no option type holds (C({bits: ...}) reals, texts as C({hex: ...})
      objects, the C(raw) bytes) are not taken here; C(vozodorctl import) takes them.'
    type: dict
    default: {}
    suboptions:
      users_listed:
        description:
        - Users listed.
        - The editors accept 1 to 99. A real without a fraction, or a string that holds such a number,
          is taken as that integer.
        type: int
      points_per_kb_up:
        description:
        - Points given for each KB uploaded.
        - The editors accept 0.0 to 100.0. A string that holds a number is taken as that number; one
          that is no finite number (nan, inf) is refused.
        type: float
      points_per_kb_down:
        description:
        - Points taken for each KB downloaded.
        - The editors accept -100.0 to 0.0. A string that holds a number is taken as that number; one
          that is no finite number (nan, inf) is refused.
        type: float
      points_per_call:
        description:
        - Points given for each call to BBS.
        - The editors accept 0.0 to 100.0. A string that holds a number is taken as that number; one
          that is no finite number (nan, inf) is refused.
        type: float
      points_per_file_up:
        description:
        - Points given for each file uploaded.
        - The editors accept 0.0 to 100.0. A string that holds a number is taken as that number; one
          that is no finite number (nan, inf) is refused.
        type: float
      points_per_file_down:
        description:
        - Points taken for each file downloaded.
        - The editors accept -100.0 to 0.0. A string that holds a number is taken as that number; one
          that is no finite number (nan, inf) is refused.
        type: float
      points_per_message:
        description:
        - Points given for each written message.
        - The editors accept 0.0 to 100.0. A string that holds a number is taken as that number; one
          that is no finite number (nan, inf) is refused.
        type: float
      user_file_path:
        description:
        - BBBS user file.
        - At most 199 characters. A number is taken as its digits.
        type: str
      bulletin_path:
        description:
        - Bulletin name.
        - At most 199 characters. A number is taken as its digits.
        type: str
      row_colours:
        description:
        - The row colours; only the slots given change.
        type: dict
        suboptions:
          fup:
            description:
            - The colour of the FUP row.
            - 'A colour name, in any case, or its number from 1 to 31: 1 blue, 2 green, 3 cyan, 4 red,
              5 magenta, 6 yellow, 7 white, 8 bold-black, 9 bold-blue, 10 bold-green, 11 bold-cyan, 12
              bold-red, 13 bold-magenta, 14 bold-yellow, 15 bold-white, 16 blink-blue, 17 blink-green,
              18 blink-cyan, 19 blink-red, 20 blink-magenta, 21 blink-yellow, 22 blink-white, 23 bold-blink-black,
              24 bold-blink-blue, 25 bold-blink-green, 26 bold-blink-cyan, 27 bold-blink-red, 28 bold-blink-magenta,
              29 bold-blink-yellow, 30 bold-blink-white, 31 none.'
            type: str
            choices:
            - blue
            - green
            - cyan
            - red
            - magenta
            - yellow
            - white
            - bold-black
            - bold-blue
            - bold-green
            - bold-cyan
            - bold-red
            - bold-magenta
            - bold-yellow
            - bold-white
            - blink-blue
            - blink-green
            - blink-cyan
            - blink-red
            - blink-magenta
            - blink-yellow
            - blink-white
            - bold-blink-black
            - bold-blink-blue
            - bold-blink-green
            - bold-blink-cyan
            - bold-blink-red
            - bold-blink-magenta
            - bold-blink-yellow
            - bold-blink-white
            - none
          fdown:
            description:
            - The colour of the FDOWN row.
            - 'A colour name, in any case, or its number from 1 to 31: 1 blue, 2 green, 3 cyan, 4 red,
              5 magenta, 6 yellow, 7 white, 8 bold-black, 9 bold-blue, 10 bold-green, 11 bold-cyan, 12
              bold-red, 13 bold-magenta, 14 bold-yellow, 15 bold-white, 16 blink-blue, 17 blink-green,
              18 blink-cyan, 19 blink-red, 20 blink-magenta, 21 blink-yellow, 22 blink-white, 23 bold-blink-black,
              24 bold-blink-blue, 25 bold-blink-green, 26 bold-blink-cyan, 27 bold-blink-red, 28 bold-blink-magenta,
              29 bold-blink-yellow, 30 bold-blink-white, 31 none.'
            type: str
            choices:
            - blue
            - green
            - cyan
            - red
            - magenta
            - yellow
            - white
            - bold-black
            - bold-blue
            - bold-green
            - bold-cyan
            - bold-red
            - bold-magenta
            - bold-yellow
            - bold-white
            - blink-blue
            - blink-green
            - blink-cyan
            - blink-red
            - blink-magenta
            - blink-yellow
            - blink-white
            - bold-blink-black
            - bold-blink-blue
            - bold-blink-green
            - bold-blink-cyan
            - bold-blink-red
            - bold-blink-magenta
            - bold-blink-yellow
            - bold-blink-white
            - none
          bup:
            description:
            - The colour of the BUP row.
            - 'A colour name, in any case, or its number from 1 to 31: 1 blue, 2 green, 3 cyan, 4 red,
              5 magenta, 6 yellow, 7 white, 8 bold-black, 9 bold-blue, 10 bold-green, 11 bold-cyan, 12
              bold-red, 13 bold-magenta, 14 bold-yellow, 15 bold-white, 16 blink-blue, 17 blink-green,
              18 blink-cyan, 19 blink-red, 20 blink-magenta, 21 blink-yellow, 22 blink-white, 23 bold-blink-black,
              24 bold-blink-blue, 25 bold-blink-green, 26 bold-blink-cyan, 27 bold-blink-red, 28 bold-blink-magenta,
              29 bold-blink-yellow, 30 bold-blink-white, 31 none.'
            type: str
            choices:
            - blue
            - green
            - cyan
            - red
            - magenta
            - yellow
            - white
            - bold-black
            - bold-blue
            - bold-green
            - bold-cyan
            - bold-red
            - bold-magenta
            - bold-yellow
            - bold-white
            - blink-blue
            - blink-green
            - blink-cyan
            - blink-red
            - blink-magenta
            - blink-yellow
            - blink-white
            - bold-blink-black
            - bold-blink-blue
            - bold-blink-green
            - bold-blink-cyan
            - bold-blink-red
            - bold-blink-magenta
            - bold-blink-yellow
            - bold-blink-white
            - none
          bdown:
            description:
            - The colour of the BDOWN row.
            - 'A colour name, in any case, or its number from 1 to 31: 1 blue, 2 green, 3 cyan, 4 red,
              5 magenta, 6 yellow, 7 white, 8 bold-black, 9 bold-blue, 10 bold-green, 11 bold-cyan, 12
              bold-red, 13 bold-magenta, 14 bold-yellow, 15 bold-white, 16 blink-blue, 17 blink-green,
              18 blink-cyan, 19 blink-red, 20 blink-magenta, 21 blink-yellow, 22 blink-white, 23 bold-blink-black,
              24 bold-blink-blue, 25 bold-blink-green, 26 bold-blink-cyan, 27 bold-blink-red, 28 bold-blink-magenta,
              29 bold-blink-yellow, 30 bold-blink-white, 31 none.'
            type: str
            choices:
            - blue
            - green
            - cyan
            - red
            - magenta
            - yellow
            - white
            - bold-black
            - bold-blue
            - bold-green
            - bold-cyan
            - bold-red
            - bold-magenta
            - bold-yellow
            - bold-white
            - blink-blue
            - blink-green
            - blink-cyan
            - blink-red
            - blink-magenta
            - blink-yellow
            - blink-white
            - bold-blink-black
            - bold-blink-blue
            - bold-blink-green
            - bold-blink-cyan
            - bold-blink-red
            - bold-blink-magenta
            - bold-blink-yellow
            - bold-blink-white
            - none
          calls:
            description:
            - The colour of the CALLS row.
            - 'A colour name, in any case, or its number from 1 to 31: 1 blue, 2 green, 3 cyan, 4 red,
              5 magenta, 6 yellow, 7 white, 8 bold-black, 9 bold-blue, 10 bold-green, 11 bold-cyan, 12
              bold-red, 13 bold-magenta, 14 bold-yellow, 15 bold-white, 16 blink-blue, 17 blink-green,
              18 blink-cyan, 19 blink-red, 20 blink-magenta, 21 blink-yellow, 22 blink-white, 23 bold-blink-black,
              24 bold-blink-blue, 25 bold-blink-green, 26 bold-blink-cyan, 27 bold-blink-red, 28 bold-blink-magenta,
              29 bold-blink-yellow, 30 bold-blink-white, 31 none.'
            type: str
            choices:
            - blue
            - green
            - cyan
            - red
            - magenta
            - yellow
            - white
            - bold-black
            - bold-blue
            - bold-green
            - bold-cyan
            - bold-red
            - bold-magenta
            - bold-yellow
            - bold-white
            - blink-blue
            - blink-green
            - blink-cyan
            - blink-red
            - blink-magenta
            - blink-yellow
            - blink-white
            - bold-blink-black
            - bold-blink-blue
            - bold-blink-green
            - bold-blink-cyan
            - bold-blink-red
            - bold-blink-magenta
            - bold-blink-yellow
            - bold-blink-white
            - none
          msg:
            description:
            - The colour of the MSG row.
            - 'A colour name, in any case, or its number from 1 to 31: 1 blue, 2 green, 3 cyan, 4 red,
              5 magenta, 6 yellow, 7 white, 8 bold-black, 9 bold-blue, 10 bold-green, 11 bold-cyan, 12
              bold-red, 13 bold-magenta, 14 bold-yellow, 15 bold-white, 16 blink-blue, 17 blink-green,
              18 blink-cyan, 19 blink-red, 20 blink-magenta, 21 blink-yellow, 22 blink-white, 23 bold-blink-black,
              24 bold-blink-blue, 25 bold-blink-green, 26 bold-blink-cyan, 27 bold-blink-red, 28 bold-blink-magenta,
              29 bold-blink-yellow, 30 bold-blink-white, 31 none.'
            type: str
            choices:
            - blue
            - green
            - cyan
            - red
            - magenta
            - yellow
            - white
            - bold-black
            - bold-blue
            - bold-green
            - bold-cyan
            - bold-red
            - bold-magenta
            - bold-yellow
            - bold-white
            - blink-blue
            - blink-green
            - blink-cyan
            - blink-red
            - blink-magenta
            - blink-yellow
            - blink-white
            - bold-blink-black
            - bold-blink-blue
            - bold-blink-green
            - bold-blink-cyan
            - bold-blink-red
            - bold-blink-magenta
            - bold-blink-yellow
            - bold-blink-white
            - none
          name:
            description:
            - The colour of the NAME row.
            - 'A colour name, in any case, or its number from 1 to 31: 1 blue, 2 green, 3 cyan, 4 red,
              5 magenta, 6 yellow, 7 white, 8 bold-black, 9 bold-blue, 10 bold-green, 11 bold-cyan, 12
              bold-red, 13 bold-magenta, 14 bold-yellow, 15 bold-white, 16 blink-blue, 17 blink-green,
              18 blink-cyan, 19 blink-red, 20 blink-magenta, 21 blink-yellow, 22 blink-white, 23 bold-blink-black,
              24 bold-blink-blue, 25 bold-blink-green, 26 bold-blink-cyan, 27 bold-blink-red, 28 bold-blink-magenta,
              29 bold-blink-yellow, 30 bold-blink-white, 31 none.'
            type: str
            choices:
            - blue
            - green
            - cyan
            - red
            - magenta
            - yellow
            - white
            - bold-black
            - bold-blue
            - bold-green
            - bold-cyan
            - bold-red
            - bold-magenta
            - bold-yellow
            - bold-white
            - blink-blue
            - blink-green
            - blink-cyan
            - blink-red
            - blink-magenta
            - blink-yellow
            - blink-white
            - bold-blink-black
            - bold-blink-blue
            - bold-blink-green
            - bold-blink-cyan
            - bold-blink-red
            - bold-blink-magenta
            - bold-blink-yellow
            - bold-blink-white
            - none
          rank:
            description:
            - The colour of the RANK row.
            - 'A colour name, in any case, or its number from 1 to 31: 1 blue, 2 green, 3 cyan, 4 red,
              5 magenta, 6 yellow, 7 white, 8 bold-black, 9 bold-blue, 10 bold-green, 11 bold-cyan, 12
              bold-red, 13 bold-magenta, 14 bold-yellow, 15 bold-white, 16 blink-blue, 17 blink-green,
              18 blink-cyan, 19 blink-red, 20 blink-magenta, 21 blink-yellow, 22 blink-white, 23 bold-blink-black,
              24 bold-blink-blue, 25 bold-blink-green, 26 bold-blink-cyan, 27 bold-blink-red, 28 bold-blink-magenta,
              29 bold-blink-yellow, 30 bold-blink-white, 31 none.'
            type: str
            choices:
            - blue
            - green
            - cyan
            - red
            - magenta
            - yellow
            - white
            - bold-black
            - bold-blue
            - bold-green
            - bold-cyan
            - bold-red
            - bold-magenta
            - bold-yellow
            - bold-white
            - blink-blue
            - blink-green
            - blink-cyan
            - blink-red
            - blink-magenta
            - blink-yellow
            - blink-white
            - bold-blink-black
            - bold-blink-blue
            - bold-blink-green
            - bold-blink-cyan
            - bold-blink-red
            - bold-blink-magenta
            - bold-blink-yellow
            - bold-blink-white
            - none
          line:
            description:
            - The colour of the LINE row.
            - 'A colour name, in any case, or its number from 1 to 31: 1 blue, 2 green, 3 cyan, 4 red,
              5 magenta, 6 yellow, 7 white, 8 bold-black, 9 bold-blue, 10 bold-green, 11 bold-cyan, 12
              bold-red, 13 bold-magenta, 14 bold-yellow, 15 bold-white, 16 blink-blue, 17 blink-green,
              18 blink-cyan, 19 blink-red, 20 blink-magenta, 21 blink-yellow, 22 blink-white, 23 bold-blink-black,
              24 bold-blink-blue, 25 bold-blink-green, 26 bold-blink-cyan, 27 bold-blink-red, 28 bold-blink-magenta,
              29 bold-blink-yellow, 30 bold-blink-white, 31 none.'
            type: str
            choices:
            - blue
            - green
            - cyan
            - red
            - magenta
            - yellow
            - white
            - bold-black
            - bold-blue
            - bold-green
            - bold-cyan
            - bold-red
            - bold-magenta
            - bold-yellow
            - bold-white
            - blink-blue
            - blink-green
            - blink-cyan
            - blink-red
            - blink-magenta
            - blink-yellow
            - blink-white
            - bold-blink-black
            - bold-blink-blue
            - bold-blink-green
            - bold-blink-cyan
            - bold-blink-red
            - bold-blink-magenta
            - bold-blink-yellow
            - bold-blink-white
            - none
          points:
            description:
            - The colour of the POINTS row.
            - 'A colour name, in any case, or its number from 1 to 31: 1 blue, 2 green, 3 cyan, 4 red,
              5 magenta, 6 yellow, 7 white, 8 bold-black, 9 bold-blue, 10 bold-green, 11 bold-cyan, 12
              bold-red, 13 bold-magenta, 14 bold-yellow, 15 bold-white, 16 blink-blue, 17 blink-green,
              18 blink-cyan, 19 blink-red, 20 blink-magenta, 21 blink-yellow, 22 blink-white, 23 bold-blink-black,
              24 bold-blink-blue, 25 bold-blink-green, 26 bold-blink-cyan, 27 bold-blink-red, 28 bold-blink-magenta,
              29 bold-blink-yellow, 30 bold-blink-white, 31 none.'
            type: str
            choices:
            - blue
            - green
            - cyan
            - red
            - magenta
            - yellow
            - white
            - bold-black
            - bold-blue
            - bold-green
            - bold-cyan
            - bold-red
            - bold-magenta
            - bold-yellow
            - bold-white
            - blink-blue
            - blink-green
            - blink-cyan
            - blink-red
            - blink-magenta
            - blink-yellow
            - blink-white
            - bold-blink-black
            - bold-blink-blue
            - bold-blink-green
            - bold-blink-cyan
            - bold-blink-red
            - bold-blink-magenta
            - bold-blink-yellow
            - bold-blink-white
            - none
          end:
            description:
            - The colour of the END row.
            - 'A colour name, in any case, or its number from 1 to 31: 1 blue, 2 green, 3 cyan, 4 red,
              5 magenta, 6 yellow, 7 white, 8 bold-black, 9 bold-blue, 10 bold-green, 11 bold-cyan, 12
              bold-red, 13 bold-magenta, 14 bold-yellow, 15 bold-white, 16 blink-blue, 17 blink-green,
              18 blink-cyan, 19 blink-red, 20 blink-magenta, 21 blink-yellow, 22 blink-white, 23 bold-blink-black,
              24 bold-blink-blue, 25 bold-blink-green, 26 bold-blink-cyan, 27 bold-blink-red, 28 bold-blink-magenta,
              29 bold-blink-yellow, 30 bold-blink-white, 31 none.'
            type: str
            choices:
            - blue
            - green
            - cyan
            - red
            - magenta
            - yellow
            - white
            - bold-black
            - bold-blue
            - bold-green
            - bold-cyan
            - bold-red
            - bold-magenta
            - bold-yellow
            - bold-white
            - blink-blue
            - blink-green
            - blink-cyan
            - blink-red
            - blink-magenta
            - blink-yellow
            - blink-white
            - bold-blink-black
            - bold-blink-blue
            - bold-blink-green
            - bold-blink-cyan
            - bold-blink-red
            - bold-blink-magenta
            - bold-blink-yellow
            - bold-blink-white
            - none
      excluded_names:
        description:
        - All 5 excluded names, in entry order; an empty string is a cleared entry, and an item without
          a value (C(~), or nothing between two commas) is refused, naming its entry.
        - Each at most 30 characters, in the code page of I(charset).
        - To add or remove one name without giving the others, use I(exclude) and I(unexclude).
        type: list
        elements: str
  lock_timeout:
    description:
    - How many seconds, from 0 to 86400, to wait for an editor that has the file open before the task
      fails. Other runs of C(vozodorctl), such as this module's on other forks, hold the file only for
      a moment and are always waited for.
    - A change that changes nothing, and check mode, need no lock and never wait.
    - A number, or a string that holds one; never a boolean, which is no number of seconds.
    type: float
    default: 30
'''
