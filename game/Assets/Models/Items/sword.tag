// sword.tag -- the sword's point, where the trail of a swing ends (the hilt is the blade bone).
// name, bone, offset x y z, rotation w x y z
tip blade 26.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000
