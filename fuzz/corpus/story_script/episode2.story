// Episode 2: The storm.
episode 2

background 60003
ROWAN (unknown): You're the one asking about the lighthouse.
PLAYER (neutral): Who wants to know?
MAYA (pet): Biscuit, no!
MAYA (shadow): (a shape moves behind the curtain)
MAYA (shy): I kept your letters, you know.
if asked_rowan
  KAI: The cellar it is, then.
  MAYA: Kai said #he/she# would wait for us.
end
if female_li: KAI: I knew you'd pick the cellar.
change ROWAN name: The Keeper
change ROWAN key: SMPKeeper
change ROWAN surname: Hale
change ROWAN gender: male
change MAYA fronthair 15033
wardrobe MAYA face
  * Calm [look 35011]
  * Bright [look 35012]
create player
element 8
  @node 100
goto end
== end ==
rewards
next episode
