// Episode 2: Fog Tithe.
episode 2

dream start
background 60012 at 2
(shake): You are standing on the lake. Not on a boat: on the water itself, and it holds you like glass.
Below your feet, lamps burn in drowned windows, a whole city of them, upside down.
MARISOL (sad): #VLMPlayer_name#. You came. I told them you would.
PLAYER (surprised): Aunt Marisol? You're alive?
MARISOL: Listen. The bell is a door. The glass is a key. And Oona is afraid, which makes her dangerous.
MARISOL (happy): Feed the cat. He bites when he's hungry.
The water cracks like a windowpane, and you fall.
dream end

background 60006
WICK (pet): MRROW.
if ep1.fed_wick: WICK (pet): Wick is curled on your chest, purring loud enough to rattle the windows.
PLAYER (thinks): The bell is a door. The glass is a key. It was a dream. It was only a dream.
PLAYER (thinks): ...Then why do my feet feel wet?
journal: Night two. I dreamt of Marisol under the lake. She said the bell is a door and the glass is a key.

background 60011 at 1
Market Street by day is all awnings, fish scales and gossip.
(overheard): A fishwife: "...and my own sister, she couldn't remember her husband's name this morning. Twenty years married."
(overheard): Her customer: "It's the fog. It's been hungrier since the Hollis woman drowned."
PIP (happy): #VLMPlayer_name#! Over here!
PIP: I've been asking around, like you said. Four more people woke up missing things this week.
PIP (sad): Old Mister Tull forgot his own daughter. She sat by his bed all day and he kept asking who she was.
  * "We'll fix this, Pip. I promise." [set warned_pip, ethos1 +1, emoji heart]
  * "Stay away from the fog, Pip. Whatever happens." [set warned_pip, ethos2 +1]
  * "Who else knows what you've been asking?" [plot +1]
PIP (shy): There's something else. I saw a lamplighter on the Old Ward last night, putting out lamps. On purpose.
PIP: Tall. Grey coat. Black glass in one hand, like a little mirror.
PLAYER (thinks): Black glass. Like the thing in the Founders' Flame's cage.
PIP: I followed as far as the bell tower. Then I got scared.

background 60003
phone call ISOLDE
phone answer ISOLDE
ISOLDE (call): #VLMPlayer_name#. I am told you have been asking fishwives about the fog.
PLAYER (call): News travels fast in Velmora.
ISOLDE (call): Everything travels fast on water. Come to the archive at the Varga library tonight. Alone.
  * "I'll be there." [set called_isolde, love3 +2]
  * "Why alone, Countess?" [plot +1, ethos2 +1]
ISOLDE (call): Because the Guild watches everyone who watches them. Including me.
phone hangup ISOLDE
continue

phone call ROOK
phone answer ROOK
ROOK (call): Heard you've been talking to the Countess.
PLAYER (call): Does everyone in this city listen at keyholes?
ROOK (call): Only the ferrymen. We hear everything that crosses the water.
if ep1.trusted_rook
  ROOK (call): You trusted me before. Trust me now: the Vargas have been keeping secrets for three hundred years.
  ROOK (call): That doesn't make her wrong. Just careful.
end
if ep1.doubted_rook: ROOK (call): You don't have to like me. Just don't go to the bell tower alone.
PLAYER (call): The bell tower. Why does everyone keep warning me about the bell tower?
ROOK (call): Because it rings when nobody pulls the rope.
phone hangup ROOK
continue

background 60004
GRAVES (neutral): Sit, #VLMPlayer_name#.
GRAVES: You took a black wax envelope from my runner's hands. The Countess's invitation.
if ep1.told_graves: GRAVES (happy): You were good enough to promise me Marisol's papers. I helped myself. Do forgive me.
if ep1.hid_from_graves: GRAVES (angry): You told me you would "see what you found." I wonder what you found.
GRAVES: Lamps have been failing all over the Old Ward. It is the damp. The Guild has it in hand.
PLAYER (thinks): She's lying. She knows I know she's lying. And she doesn't care.
GRAVES (sad): Your aunt asked too many questions. Questions are like fog, #VLMPlayer_name#. They get into everything.
  * "Did you put out the Founders' Flame?" [ethos1 +2, plot +1, emoji angry]
  * "I only want to do my job, Guildmistress." [ethos2 +2]
GRAVES (angry): The Founders' Flame has never gone out. Ask anyone.
GRAVES (happy): There, you see? Nobody remembers.
GRAVES: The Guild telegraph will send you tonight's route. Do keep to it.

computer GRAVES
GRAVES (comp): ROUTE FOR HOLLIS: CINDER ROW TO BELL TOWER STEPS. STOP. LIGHT ALL. STOP.
  * REPLY: UNDERSTOOD. STOP. [ethos2 +1]
  * REPLY: WHY THE BELL TOWER. STOP. [plot +1]
GRAVES (comp): BECAUSE I SAY SO. STOP. GUILD KEEPS VELMORA. STOP.
PLAYER (comp): ...STOP.
phone chat LOVE
LOVE (comp): It's me, on the Guild line. Don't answer on this wire, Graves reads it.
LOVE (comp): Meet me at the canal bridge. I found something in the Guild's ledgers.
  * SEND: ON MY WAY [love1 +1]
  * SEND: BRING THE LEDGER [plot +1]
PLAYER (comp): Coming.

background 60005 at 3
LOVE (happy): You came. I was half sure Graves would lock you in the hall.
if ep1.rooftop_kiss
  LOVE (flirty): I've been thinking about the roof. About you, on the roof. Mostly about you.
  PLAYER (flirty): Only mostly?
  LOVE (shy): The view was nice too.
end
LOVE: Look at this. The ledgers record every lamp the Guild has lit in three hundred years.
show 61005: The Guild ledger, its last pages full of crossed-out lamps in the Guildmistress's hand.
LOVE: Forty lamps marked "retired" this year. Retired, #VLMPlayer_name#. Lamps don't retire.
LOVE (sad): Each of them is a street where people woke up missing something.
PLAYER: She's putting them out. Deliberately. Letting the fog in.
PLAYER (thinks): Forty streets. Forty families who lost a name, a face, a birthday.
LOVE: But why? What does anyone gain from a city that forgets?
  * "Someone who wants us to forget something specific." [plot +2]
  * "Power. Frightened people don't ask questions." [ethos1 +1, plot +1]
  * "I don't care why. I care about stopping her." [ethos1 +2]
LOVE: Tonight's route takes you to the bell tower. Graves wants you there. That can't be good.
if male_li: LOVE (shy): I'm coming with you. Don't argue, he says, knowing you'll argue.
if female_li: LOVE (shy): I'm coming with you. Don't argue, she says, knowing you'll argue.

background 60031
ISOLDE (neutral): You came alone. Good. Although I see a shadow waiting at my gate.
ISOLDE (flirty): Your guide is loyal. I approve.
if called_isolde: ISOLDE (happy): And you said yes without asking why. I approve of that even more.
ISOLDE: The Varga archive. My family wrote down everything, even the things we swore never to speak of.
PLAYER: Marisol came here.
ISOLDE (sad): She did. She read for six nights, and on the seventh she asked me for the key to the bell tower.
ISOLDE: I refused her. I have regretted it every night since.
ISOLDE: Where will you look first?
  * The founders' chronicles [set searched_archive, plot +2, love3 +1]
  * The bell tower's plans [set searched_bell, plot +1, ethos1 +1]
if searched_archive
  > The chronicles tell of the Drowning: how the lake rose in one night and took the Low City.
  > The founders lit a lamp of black glass to hold the water back. It held the fog back too. Then they built a bell to open the way below.
  ISOLDE (surprised): Black glass. My grandmother said the Guildmaster's lamp was made of it.
end
if searched_bell
  > The plans show a stair inside the bell tower that goes down. Not to the cellar. Past it, under the lake.
  ISOLDE (surprised): A stair? The tower stands on bare rock in the water. There is no "down."
end
ISOLDE: Take this. It was my mother's, and her mother's before her.
show 61004: A silver locket. Inside, a tiny portrait of a woman who looks very much like Marisol.
PLAYER (surprised): This is my aunt.
ISOLDE (shy): No. That is my great-great-grandmother. Your aunt and I are cousins, #VLMPlayer_name#. Which makes us...
ISOLDE (flirty): ...distantly, very distantly, related. Three hundred years distant. Don't look so alarmed.
  * "That explains the stubborn jaw." [love3 +2, emoji laugh]
  * "Why didn't you tell me before?" [plot +1, ethos2 +1]
ISOLDE: Because the Guild has spent three hundred years making the Vargas forget where we came from.

background 60008 at 1
The bell tower rises out of the lake at the end of a narrow causeway, wrapped in fog.
LOVE (neutral): Stay close. If the fog touches you, think of something you love and hold on to it.
PLAYER (thinks): Something I love. Marisol's lamp-house. The smell of oil. #VLMLove_name#'s laugh.
(overheard): The drowned bell rings, once, and the fog stops moving to listen.
GRAVES (shadow): (a tall figure in a grey coat on the tower steps, black glass glinting in one hand)
LOVE (surprised): There! On the steps!
PLAYER (timer 6): The shadow turns to run into the fog. Now or never!
  * Chase the shadow into the fog [set chased_shadow, ethos1 +2, plot +1]
  * Hold #VLMLove_name#'s hand and stay put [set stood_guard, love1 +2, ethos2 +1]
if chased_shadow
  You run. The fog closes behind you like a door, cold and thick and full of whispers.
  For one terrible moment you cannot remember your own name. Then your hand closes on something hard and cold.
  show 61003: A sliver of black glass, the edge sharp enough to cut, humming faintly like a struck bell.
  PLAYER (angry): Whoever you are, you dropped this. I'm keeping it.
end
if stood_guard
  The fog rolls past you both, tugging at your memories like a child at a sleeve.
  You hold on. #VLMLove_name#'s hand is warm. You remember everything.
  LOVE (shy): You held on to me. Out of everything, you held on to me.
end
The shadow is gone. On the tower steps, something glitters: the third shard of stained glass.
collect 1 piece 2
  * Pick up the shard [set piece3]
  * Leave it on the steps
if piece3, ep1.piece1, ep1.piece2: PLAYER (thinks): Three pieces now. Blue lake, gold lamp, and this one: a little window, lit from within.
if piece3, ep1.piece1, ep1.left_piece2: PLAYER (thinks): Two pieces now. Blue lake, and this one: a little window, lit from within.
if piece3, ep1.left_piece1, ep1.piece2: PLAYER (thinks): Two pieces now. Gold lamp, and this one: a little window, lit from within.
if piece3, ep1.left_piece1, ep1.left_piece2: PLAYER (thinks): A piece of coloured glass: a little window, lit from within. Marisol kept these.

background 60013
ROOK (sad): You went to the bell tower. After I asked you not to.
PLAYER: Someone is putting out the lamps, Rook. Someone from the Guild.
ROOK: I know. I've known for a year. I row the late crossings. I see who goes out to the tower.
ROOK (angry): And I said nothing, because the last person who talked was your aunt.
  * "Then help me now. Take me under the lake." [plot +1, love2 +1]
  * "You could have saved her." [ethos1 +1, love2 -1, emoji angry]
  * "You were scared. So am I." [love2 +2, emoji tear]
ROOK (shy): The lake's been quiet tonight. Come sit in the boat a minute. I'm not asking for anything.
ROOK (premium): Only the stars, the water and the one ferryman in Velmora who never forgets.
  @sale Stay out on the moonlit lake with Rook and hear the story he has never told anyone, for 15 diamonds.
  * Stay on the water with Rook [price 15, set boat_kiss, love2 +3, plot +1, emoji heart] -> moonlit
  * "Another night, Rook." -> ashore

== moonlit ==
background 60013
ROOK (sad): My father rowed the Guildmaster out to the bell tower, thirty years ago. He never came back.
ROOK: Graves's master. Old Aldous Graves. He went down the stair and didn't come up either.
ROOK (shy): I've never told anyone that. You have a face that makes people tell you things.
PLAYER (flirty): And you have a face that makes people stay out too late on boats.
ROOK (flirty): Is that a complaint?
PLAYER (happy): It's an observation.
He kisses you the way he rows: slowly, surely, as if he knows exactly where he is going.
-> home

== ashore ==
ROOK (happy): Another night, then. I'll hold you to it.

== home ==
background 60006
change PLAYER outfit default
notify 10 coins: Pip left a little bag of coins on your step. "For the lamp fund."
PLAYER (thinks): Forty dead lamps. A stair under the lake. A locket with a face like Marisol's.
PLAYER (thinks): And a masquerade in two nights where every liar in Velmora will be wearing a mask.
WICK (pet): Mrrp.
PLAYER (happy): Yes, Wick. I'm going to need a mask.
if boat_kiss: PLAYER (thinks): And I'm going to need to stop thinking about a ferryman's mouth.
if stood_guard: PLAYER (thinks): #VLMLove_name# held my hand in the fog and I remembered everything. I keep coming back to that.
if chased_shadow: PLAYER (thinks): The black glass is still humming in my coat pocket. Like it's waiting for something.
(overheard): Out on the lake, very far away, the drowned bell answers.
rewards
next episode
