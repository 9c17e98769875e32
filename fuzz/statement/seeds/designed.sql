SELECT A."X", B."Y"
FROM T A, U B
WHERE T."ID"=U."ID"
And (
(T."X"="a""b")
) OR (
((U."N" >= 1) And (U."N" <= 5))
 AND 
(U."N" LIKE "%7%")
)
ORDER BY
A."X" DESC
,
B."Y"
DESC ;
