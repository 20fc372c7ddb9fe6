// Episode 1: Arrival. Every kind of element appears at least once in the two episodes.
episode 1

love gender
love pick
  @sets likes_men, likes_women

background 60001 at 2
(overheard): Gulls scream over the harbour. #SMPPlayer_name# steps off the ferry.
Velmora Bay smells of salt and old rope.
PLAYER (thinks): Ten years, and nothing has changed.

MAYA (happy): #SMPPlayer_name#! You made it!
  * Hug her [set hugged_maya, love1 +2, emoji heart] -> hug
  * Tease her [set teased_maya, ethos1 +1, emoji laugh]
  * Walk past [ethos2 -1] -> cold

MAYA (angry): Still the joker, I see.
-> harbour

== hug ==
MAYA (flirty, shake): I missed you too.
-> harbour

== cold ==
MAYA (sad): ...Right. Nice to see you too.

== harbour ==
background at 6
notify 10 coins: You found a coin purse on the pier!
show 61001: The old lighthouse at dusk.
if hugged_maya
  MAYA: Come on, I'll show you the inn.
  meet KAI
end
if teased_maya: MAYA (surprised): Don't look at me like that.

phone call MAYA
MAYA (call): Are you at the inn yet?
phone answer MAYA
PLAYER (call): Almost. Is Kai there?
phone text MAYA
MAYA (sms): Room 4. Key under the mat.
  * On my way! [emoji wow]
  * Give me ten minutes.
phone hangup MAYA
continue

wardrobe PLAYER outfit: Time to change.
  * Sea coat [look 55004]
  * Festival dress [look 55043, price 15]
change PLAYER nickname: Captain
change KAI outfit default

visual choice: Which room?
  * The blue room [image 62001]
  * The red room [image 62002]
  * The attic [image 62003, set took_key]

KAI (premium): A private tour of the lighthouse?
  @sale Unlock a moonlit tour with #SMPKai_name# for 20 diamonds.
  * Take the tour [price 20, love1 +3]
  * Not tonight

ROWAN (challenge, timer 10, green): Quick: what burns but never melts?
  * A candle [set solved_riddle, igc +1, plot +1]
  * Ice
  * A lantern [green]

MAYA (timecave): Where do you want to start looking?
  * The cellar [set asked_rowan, plot +1]
  * The roof [ethos1 +1]
  * The kitchen [love2 +1]

dream start
(shake): Waves climb the walls of your dream.
dream end
flashback start
> "Promise me you'll come back," Maya said, ten summers ago.
flashback end

computer MAYA
MAYA (comp): Found the old chart. Sending it over.
  * Thanks! [emoji heart]
  * What does it show? [plot +1]
phone chat MAYA
PLAYER (comp): Got it.
journal: Day one. The lighthouse light is dark, and nobody will say why.
input: Name your boat
collect 3 piece 1
  * Keep the shell
  * Leave it
hidden objects
rewards
next episode
